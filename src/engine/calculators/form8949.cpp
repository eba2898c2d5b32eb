#include "engine/calculators/form8949.h"

#include <charconv>
#include <optional>
#include <tuple>

#include "core/text.h"

namespace ombrel {
namespace {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  auto asTuple() const { return std::tie(year, month, day); }
};

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<int> digits(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "YYYY-MM-DD" exactly (a time part after the date, as some exports add, is ignored).
std::optional<CalendarDate> parseDate(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) {
    return std::nullopt;
  }
  return CalendarDate{*year, *month, *day};
}

bool isVarious(std::string_view text) {
  const std::string trimmed = trim(text);
  if (trimmed.size() != 7) return false;
  constexpr std::string_view kVarious = "various";
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i] >= 'A' && trimmed[i] <= 'Z' ? static_cast<char>(trimmed[i] - 'A' + 'a') : trimmed[i];
    if (c != kVarious[i]) return false;
  }
  return true;
}

}  // namespace

bool isLongTermHolding(std::string_view dateAcquired, std::string_view dateSold) {
  // Brokers report lots bought on several dates as "VARIOUS"; they are treated as long-term.
  if (isVarious(dateAcquired)) return true;
  const auto acquired = parseDate(dateAcquired);
  const auto sold = parseDate(dateSold);
  if (!acquired || !sold) return false;
  CalendarDate anniversary{acquired->year + 1, acquired->month, acquired->day};
  if (acquired->month == 2 && acquired->day == 29) anniversary = {acquired->year + 1, 3, 1};
  return sold->asTuple() > anniversary.asTuple();
}

std::string_view scheduleDLineOfBox(char box) {
  switch (box) {
    case 'A':
      return "1b";
    case 'B':
      return "2";
    case 'C':
      return "3";
    case 'D':
      return "8b";
    case 'E':
      return "9";
    default:
      return "10";
  }
}

std::vector<Form8949Row> form8949Rows(const std::vector<Form8949Sale>& sales,
                                      const std::vector<Form1099BTransaction>& brokerTransactions) {
  std::vector<Form8949Row> rows;
  const Form8949Split split = splitForm8949Sales(sales);
  for (const auto* part : {&split.shortTerm, &split.longTerm}) {
    const bool shortTerm = part == &split.shortTerm;
    for (const Form8949Sale& sale : *part) {
      Form8949Row row;
      row.box = shortTerm ? (sale.basisReportedToIRS ? 'A' : 'B') : (sale.basisReportedToIRS ? 'D' : 'E');
      row.description = sale.description;
      row.dateAcquired = sale.dateAcquired;
      row.dateSold = sale.dateSold;
      row.proceeds = sale.proceeds;
      row.costBasis = sale.costBasis;
      row.adjustment = sale.adjustmentAmount.value_or(0.0);
      if (row.adjustment != 0) row.code = sale.adjustmentCode.value_or("");
      row.gain = row.proceeds - row.costBasis + row.adjustment;
      rows.push_back(std::move(row));
    }
  }
  for (const Form1099BTransaction& t : brokerTransactions) {
    const bool shortTerm = t.term != "long";
    Form8949Row row;
    row.box = shortTerm ? (t.covered ? 'A' : 'B') : (t.covered ? 'D' : 'E');
    row.description = t.description;
    row.dateAcquired = t.dateAcquired.value_or("");
    row.dateSold = t.dateSold;
    row.proceeds = t.proceeds;
    row.costBasis = t.costBasis;
    const double discount = t.accruedMarketDiscount.value_or(0.0);
    const double wash = t.washSaleLossDisallowed.value_or(0.0);
    if (discount != 0) row.code += 'D';
    if (wash != 0) row.code += 'W';
    row.adjustment = wash - discount;
    row.gain = row.proceeds - row.costBasis + row.adjustment;
    rows.push_back(std::move(row));
  }
  return rows;
}

Form8949Split splitForm8949Sales(const std::vector<Form8949Sale>& sales) {
  Form8949Split split;
  for (const Form8949Sale& sale : sales) {
    (isLongTermHolding(sale.dateAcquired, sale.dateSold) ? split.longTerm : split.shortTerm).push_back(sale);
  }
  return split;
}

}  // namespace ombrel
