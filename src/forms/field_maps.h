#pragma once
// Where the computed return lands on the IRS fill-in PDFs. One ordered table of rows per form
// says which AcroForm field receives which computed line item or header value, and in which
// format. The tables hold no logic: the packet filler (forms/form_packet.h) walks them.
//
// The fill-in PDFs are the IRS forms of tax year 2025 whatever year is being prepared, so the
// field names below are those of the 2025 forms (assets/forms/SOURCES.md).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/line_item.h"

namespace ombrel {

enum class FieldFormat {
  Text,      // the value's plain decimal text, unrounded; for header rows the given string
  Ssn,       // as the taxpayer entered it; only the nine digits where the field holds nine characters
  Currency,  // whole dollars, halves up, a leading minus for negatives, "0" for zero
  Checkbox,  // checked only by the header step, never from a line item
  // Whole dollars without a sign, for a loss line the form prints in parentheses (Schedule D
  // line 21): the parentheses on the form say it is negative.
  Parenthesized,
  // A decimal figure with exactly four places, "0.0996" (Form 8962 line 7, the applicable figure).
  FourDecimals,
};

const char* fieldFormatName(FieldFormat format);

enum class RowSource {
  Header,         // name, SSN, address or filing status: written by the packet's header step
  LineItem,       // the value of the line items carrying the row's identifier
  Documentation,  // names one of the form's own lines; nothing is written into it
};

// How a LineItem row turns the line items into one amount.
enum class ValueRule {
  LastItem,    // the last line item with the identifier (identifiers repeat per business, payer, ...)
  SumOfItems,  // every line item with the identifier added up: the line is a total of them
};

struct FieldMapRow {
  std::string formName;    // the form key, "f1040"
  std::string lineNumber;  // a header key, a computation line identifier, or the form's own line
  std::string fieldName;   // fully qualified from the form's root
  FieldFormat format = FieldFormat::Currency;
  RowSource source = RowSource::LineItem;
  ValueRule rule = ValueRule::LastItem;
  // Several identifiers print on one line (Schedule 2 line 8 receives both the early-withdrawal
  // tax and the HSA excise tax, the two Form 5329 taxes): such rows add their amounts into the
  // field instead of replacing what an earlier row wrote.
  bool addsToField = false;
};

struct PacketForm {
  std::string key;       // "f1040s1"
  std::string fileName;  // "f1040s1.pdf"
  std::string title;     // "Schedule 1 (Form 1040)"
};

// The forms that have a map, in packet order (Form 1040 first).
std::span<const PacketForm> packetForms();
// The Schedule D lines whose sales Form 8949 lists ("D-1b" ... "D-10"): the packet has Form 8949
// when the computation emits any of them, whatever their amounts.
std::span<const std::string_view> form8949ScheduleDLines();
// Sale rows on each page of Form 8949 (2025: eleven).
constexpr int form8949RowsPerPage() {
  return 11;
}
// Sales on each copy of Form 4797: four rows of Part I's line 2, four property columns of Part III.
constexpr int form4797RowsPerCopy() {
  return 4;
}
const PacketForm* findPacketForm(std::string_view key);

// The ordered rows of a form; an unknown key has none.
const std::vector<FieldMapRow>& formFieldMap(std::string_view formKey);

// Schedules that report several businesses, properties or payers print each one in its own
// place: its own copy of the form (Schedule C), its own column (Schedule E has columns A to C,
// a fourth property starts another copy) or its own row (the payer lists of Schedule B). An
// entity is the run of line items that starts at `startLine` and holds only identifiers of
// `lines`; the calculators emit each business's, property's or payer's lines together in that
// way. Slot 0 of each copy uses the fields of the form's map; slot k uses `slots[k - 1]`.
struct EntitySlot {
  std::unordered_map<std::string, std::string> fields;  // line identifier (or the label row) -> field
};

struct EntityLayout {
  std::string formName;
  std::string startLine;
  std::vector<std::string> lines;
  std::vector<EntitySlot> slots;  // the places after the first on one copy of the form
  // The entity's name is read from its first line item's description: the text after
  // `labelPrefix`, up to the last `labelEnd` when one is given ("Schedule E: 12 Oak St — rents
  // received" gives "12 Oak St"). It goes into the row keyed `labelRow`, if any.
  std::string labelRow;
  std::string labelPrefix;
  std::string labelEnd;

  std::size_t slotsPerCopy() const { return slots.size() + 1; }
};

const std::vector<EntityLayout>& entityLayouts(std::string_view formKey);

// Line items by identifier, built once per fill. Where several items share an identifier the
// lookup keeps the last of them; the sum of all of them is kept beside it.
class LineValueLookup {
 public:
  explicit LineValueLookup(const LineItems& items);
  std::optional<double> last(const std::string& line) const;
  std::optional<double> sum(const std::string& line) const;
  std::optional<double> value(const FieldMapRow& row) const;

 private:
  std::unordered_map<std::string, double> m_last;
  std::unordered_map<std::string, double> m_sum;
};

// The four formats. Currency and text give nothing for a value that is not a finite number.
std::optional<std::string> formatCurrency(double value);
std::optional<std::string> formatPlainNumber(double value);
// Four decimal places, rounded half away from zero: 0.066 prints "0.0660"; nothing for a value
// that is not finite.
std::optional<std::string> formatFourDecimals(double value);
// `maxLength`: the field's maximum length, when it has one.
std::string formatSsn(std::string_view ssn, std::optional<int> maxLength);

}  // namespace ombrel
