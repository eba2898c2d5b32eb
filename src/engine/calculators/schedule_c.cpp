#include "engine/calculators/schedule_c.h"

#include <algorithm>
#include <charconv>

#include "core/money.h"
#include "engine/calculators/form8829.h"
#include "engine/calculators/simplified_home_office.h"
#include "engine/describe.h"

namespace ombrel {
namespace {

// Miles and square feet as the user entered them: 1200 stays "1200", 12.5 stays "12.5".
std::string plainNumber(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// A record that names any Form 8829 figure asks for the regular method even without saying so.
bool looksRegular(const HomeOfficeRecord& r) {
  return r.totalHomeSqFt || r.direct || r.indirect || r.adjustedBasis || r.depreciation || r.mortgageInterest ||
         r.realEstateTaxes || r.utilities || r.insurance || r.rent || r.repairs || r.repairsAndMaintenance;
}

// What each expense line of Part II holds.
std::string expenseName(const std::string& line) {
  static const std::pair<const char*, const char*> kNames[] = {{"8", "advertising"},
                                                               {"9", "car and truck expenses"},
                                                               {"10", "commissions and fees"},
                                                               {"11", "contract labor"},
                                                               {"12", "depletion"},
                                                               {"13", "depreciation"},
                                                               {"14", "employee benefit programs"},
                                                               {"15", "insurance"},
                                                               {"16a", "mortgage interest"},
                                                               {"16b", "other interest"},
                                                               {"17", "legal and professional services"},
                                                               {"18", "office expense"},
                                                               {"19", "pension and profit-sharing plans"},
                                                               {"20a", "rent of vehicles, machinery and equipment"},
                                                               {"20b", "rent of other business property"},
                                                               {"21", "repairs and maintenance"},
                                                               {"22", "supplies"},
                                                               {"23", "taxes and licenses"},
                                                               {"24a", "travel"},
                                                               {"24b", "deductible meals"},
                                                               {"25", "utilities"},
                                                               {"26", "wages"},
                                                               {"27a", "other expenses"}};
  for (const auto& [number, name] : kNames) {
    if (line == number) return name;
  }
  return "expenses, line " + line;
}

// The expense lines 8 to 27a as the form shows them: the business record's itemised expenses,
// the standard mileage allowance added to line 9, and whatever part of a given total the record
// does not itemise (all of it, when only a total is known) on line 27a, so the lines add up to
// line 28. A record whose itemised expenses exceed its given total shows only the mileage: its
// total is what was computed with.
std::vector<ScheduleCExpense> partTwoExpenses(const ScheduleCBusiness& b, double mileage) {
  std::vector<ScheduleCExpense> out;
  double itemised = 0;
  for (const ScheduleCExpense& e : b.expenses) itemised += e.amount;
  const double remainder = cents(b.totalExpenses - itemised);
  if (remainder >= 0) {
    out = b.expenses;
    if (remainder > 0) out.push_back({"27a", remainder});
  }
  if (mileage > 0) out.push_back({"9", mileage});
  // One amount per line, in the order of the form's lines.
  static const char* const kOrder[] = {"8",  "9",   "10",  "11", "12", "13", "14",  "15",  "16a", "16b", "17", "18",
                                       "19", "20a", "20b", "21", "22", "23", "24a", "24b", "25",  "26",  "27a"};
  std::vector<ScheduleCExpense> merged;
  for (const char* line : kOrder) {
    double amount = 0;
    bool present = false;
    for (const ScheduleCExpense& e : out) {
      if (e.line == line) {
        amount += e.amount;
        present = true;
      }
    }
    if (present) merged.push_back({line, cents(amount)});
  }
  return merged;
}

}  // namespace

ScheduleCResult computeScheduleC(const std::vector<ScheduleCBusiness>& businesses, const TaxRules& rules) {
  ScheduleCResult result;
  ScheduleCOutput& out = result.output;
  LineItems& lines = result.lineItems;
  double simplifiedAllowance = kSimplifiedMaxSquareFeet;  // square feet left for the whole return
  double homeOfficeTotal = 0;
  double netProfitTotal = 0;

  for (const ScheduleCBusiness& b : businesses) {
    const std::string& name = b.name;
    const double returns = b.returnsAndAllowances.value_or(0.0);
    const double netReceipts = cents(b.grossReceipts - returns);
    const double cogs = b.cogs.value_or(0.0);
    const double grossIncome = cents(netReceipts - cogs);
    const double mileage = cents(b.vehicleMiles.value_or(0.0) * rules.mileageRates.business);

    const bool hasAmounts = b.grossReceipts > 0 || returns > 0 || b.totalExpenses > 0 || cogs > 0 || mileage > 0;
    const double tentativeProfit = hasAmounts ? cents(grossIncome - b.totalExpenses - mileage) : b.netProfit;

    HomeOfficeOutput office;  // all zeros without a home office
    double shownArea = 0;
    const bool hasHomeOffice = b.homeOffice.has_value() || b.homeOfficeSqFt.value_or(0.0) > 0;
    if (b.homeOffice) {
      const HomeOfficeRecord& record = *b.homeOffice;
      const bool regular = record.method ? *record.method == "regular" : looksRegular(record);
      const double area = record.businessUseSqFt.value_or(record.businessSqFt.value_or(b.homeOfficeSqFt.value_or(0.0)));
      shownArea = area;
      if (regular) {
        office = computeForm8829(record, tentativeProfit, area);
      } else {
        const double used = std::max(0.0, std::min(area, simplifiedAllowance));
        simplifiedAllowance = std::max(0.0, simplifiedAllowance - used);
        office = computeSimplifiedHomeOffice(used, tentativeProfit, record.priorYearOperatingCarryover.value_or(0.0),
                                             record.priorYearCasualtyDepreciationCarryover.value_or(0.0));
      }
    } else if (b.homeOfficeSqFt.value_or(0.0) > 0) {
      shownArea = *b.homeOfficeSqFt;
      const double used = std::max(0.0, std::min(shownArea, simplifiedAllowance));
      simplifiedAllowance = std::max(0.0, simplifiedAllowance - used);
      office = computeSimplifiedHomeOffice(used, tentativeProfit);
    }
    const double homeOffice = office.deduction;
    homeOfficeTotal = cents(homeOfficeTotal + homeOffice);
    const double netProfit = hasAmounts || hasHomeOffice ? cents(tentativeProfit - homeOffice) : b.netProfit;
    netProfitTotal += netProfit;

    ScheduleCBusinessResult business;
    business.name = name;
    business.isSpouse = b.isSpouse;
    business.grossReceipts = b.grossReceipts;
    business.returnsAndAllowances = returns;
    business.netReceipts = netReceipts;
    business.grossIncome = grossIncome;
    business.totalExpenses = cents(b.totalExpenses + cogs + homeOffice);
    business.tentativeProfit = tentativeProfit;
    business.homeOfficeDeduction = homeOffice;
    business.netProfit = netProfit;
    business.operatingCarryoverToNextYear = office.operatingCarryoverToNextYear;
    business.casualtyDepreciationCarryoverToNextYear = office.casualtyDepreciationCarryoverToNextYear;
    out.businesses.push_back(business);

    const std::string prefix = "Schedule C: " + name + " — ";
    lines.push_back({"C-1", prefix + "gross receipts", b.grossReceipts});
    if (returns > 0 || b.returnsAndAllowances) {
      lines.push_back({"C-2", prefix + "returns and allowances", returns});
      lines.push_back({"C-3", prefix + "net receipts (line 1 minus line 2)", netReceipts});
    }
    if (cogs > 0) {
      lines.push_back({"C-4", prefix + "cost of goods sold", cogs});
      lines.push_back({"C-5", prefix + "gross profit (line 3 minus line 4)", grossIncome});
    }
    if (hasAmounts) lines.push_back({"C-7", prefix + "gross income", grossIncome});
    for (const ScheduleCExpense& e : partTwoExpenses(b, mileage)) {
      const std::string what = e.line == "9" && mileage > 0
                                   ? "car and truck expenses (" + plainNumber(b.vehicleMiles.value_or(0.0)) + " mi)"
                                   : expenseName(e.line);
      lines.push_back({"C-" + e.line, prefix + what, e.amount});
    }
    // Line 28 adds lines 8 to 27, the standard mileage allowance on line 9 among them.
    lines.push_back({"C-28", prefix + "total expenses", cents(b.totalExpenses + mileage)});
    if (hasAmounts) lines.push_back({"C-29", prefix + "tentative profit (loss)", tentativeProfit});
    if (homeOffice > 0) {
      lines.push_back({"C-30", prefix + "home office deduction (Form 8829, " + plainNumber(shownArea) + " sq ft)", homeOffice});
    }
    lines.push_back({"C-31", prefix + "net profit (loss)", netProfit});
  }

  out.totalNetProfit = cents(netProfitTotal);
  out.totalHomeOfficeDeduction = homeOfficeTotal;
  lines.push_back({"C-total", "Schedule C: total net profit (loss) all businesses", out.totalNetProfit});
  result.totalNetProfit = out.totalNetProfit;
  return result;
}

Json toJson(const ScheduleCOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
