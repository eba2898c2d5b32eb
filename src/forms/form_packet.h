#pragma once
// The filled IRS packet: every selected fill-in PDF filled from the computed line items and the
// taxpayer's header values, merged into one PDF in packet order. The filled fields are marked
// read-only, not flattened.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "engine/calculators/form4797.h"
#include "engine/calculators/form8949.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct PacketAddress {
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
};

// A person as the workspace records them: the names travel apart, so "Mary Ann" / "Van Buren"
// reach the first-name and last-name boxes as they were entered.
struct PacketPerson {
  std::string firstName;
  std::string lastName;
  std::string ssn;
  bool age65 = false;  // 65 or older at the end of the year (Form 1040 line 12d, "born before ...")
  bool blind = false;
  // "First Last", the name line of the schedules.
  std::string fullName() const;
};

// One row of the Form 1040 dependents table.
struct PacketDependent {
  std::string firstName;
  std::string lastName;
  std::string ssn;
  std::string relationship;
  bool fullTimeStudent = false;
  bool disabled = false;
  bool childTaxCredit = false;        // the credit box of column (7): child tax credit ...
  bool otherDependentCredit = false;  // ... or credit for other dependents
};

// Lines A to F of one Schedule C, as the business record gives them; empty texts stay blank.
struct PacketBusiness {
  std::string principalBusiness;  // A
  std::string code;               // B
  std::string name;               // C
  std::string ein;                // D
  std::string address;            // E
  std::string cityStateZip;       // E, second line
  std::string accountingMethod;   // F: "cash" or "accrual"
};

struct FormPacketRequest {
  std::map<std::string, std::string> formBytes;  // fill-in PDF bytes by form key ("f1040", ...)
  LineItems lineItems;                           // the federal result's, in order
  PacketPerson taxpayer;
  std::optional<PacketPerson> spouse;  // the spouse's SSN prints for joint and separate returns
  std::vector<PacketDependent> dependents;
  // The digital-asset question of Form 1040: Yes, No, or unanswered (left blank).
  std::optional<bool> digitalAssets;
  PacketAddress address;
  FilingStatus filingStatus = FilingStatus::Single;
  std::optional<std::string> hsaCoverage;  // "self" or "family": the coverage box of Form 8889
  // Schedule 1-A line 22, column (i): the VINs of the loans whose interest the schedule counts,
  // in the order of its lines 22a and 22b.
  std::vector<std::string> vehicleVins;
  // One flag per Schedule C business, in the order the line items list them: true when the
  // spouse owns it, so its copy of Schedule C carries the spouse's name and SSN.
  std::vector<bool> businessOwnedBySpouse;
  // Lines A to F of each Schedule C, in the same order.
  std::vector<PacketBusiness> businesses;
  // The same for each Schedule SE: one per person who owes self-employment tax, taxpayer first.
  std::vector<bool> selfEmploymentOwnedBySpouse;
  // The same for each Form 5329: one per person who owes the additional tax on early
  // distributions, taxpayer first.
  std::vector<bool> earlyDistributionOwnedBySpouse;
  // Form 7206 is filed by the owner of the business under which the health plan is set up.
  bool healthPlanOwnedBySpouse = false;
  // The sales Form 8949 lists, as the computation reports them (Schedule D's record).
  std::vector<Form8949Row> form8949;
  // The business-property sales of Form 4797, as the computation reports them.
  std::vector<BusinessPropertySaleResult> form4797;
};

struct FilledPacket {
  std::string pdf;                    // the merged document
  std::vector<std::string> formKeys;  // the forms it holds, in order, one entry per copy
};

// Forms in packet order (Form 1040 first, followed by its dependents statement when the return
// has more than four dependents); a form without bytes, or whose bytes do not open,
// is skipped without a message. Schedules that report several businesses, properties or
// payers get a copy, column or row for each (see EntityLayout). Form 8949 gets as many copies
// as its rows need: each page holds one box's rows, eleven at most, short-term boxes on page 1
// and long-term boxes on page 2. Fails only when no form could be filled or the merged document
// cannot be written.
Result<FilledPacket> fillFormPacket(const FormPacketRequest& request);

}  // namespace ombrel
