#include "agents/agent_support.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/money.h"

namespace ombrel::agents {

namespace {

// |value| rounded to `decimals` places, halves away from zero, on the exact binary value.
// std::to_chars (like printf) already rounds the exact value correctly except for an exact
// half, which it sends to even: 0.0625 would print as 0.062 where the product shows 0.063.
// A value is an exact half at d places only when value x 2^(d+1) is an odd whole number
// (2 x 10^d is 2^(d+1) x 5^d, and a double has no factor 5 below its point), so that case is
// caught and carried up by hand.
std::string roundedDigits(double magnitude, int decimals) {
  std::array<char, 512> buffer{};  // the largest double prints in 390 bytes
  const double scaled = std::ldexp(magnitude, decimals + 1);
  const bool exactHalf = scaled < 0x1p53 && scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0;
  if (!exactHalf) {
    const auto printed =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, decimals);
    return std::string(buffer.data(), printed.ptr);
  }
  // One more place holds the half exactly ("0.0625"): drop its 5 and carry one upward.
  const auto printed =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, decimals + 1);
  std::string text(buffer.data(), printed.ptr - 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] != '9') {
      ++text[i];
      return text;
    }
    text[i] = '0';
  }
  return "1" + text;
}

std::string withSeparators(const std::string& integerPart) {
  std::string out;
  const std::size_t length = integerPart.size();
  for (std::size_t i = 0; i < length; ++i) {
    if (i > 0 && (length - i) % 3 == 0) out += ',';
    out += integerPart[i];
  }
  return out;
}

std::string nonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-∞" : "∞";
}

// A rounded decimal text with the sign put back; a value that rounds to zero carries no sign.
std::string formatDecimal(double value, int decimals, bool separators, bool trimZeros) {
  if (!std::isfinite(value)) return nonFinite(value);
  std::string text = roundedDigits(std::fabs(value), decimals);
  std::string integerPart = text;
  std::string fraction;
  if (const std::size_t point = text.find('.'); point != std::string::npos) {
    integerPart = text.substr(0, point);
    fraction = text.substr(point + 1);
  }
  if (trimZeros) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }
  const bool isZero =
      integerPart.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
  std::string out = (value < 0 && !isZero) ? "-" : "";
  out += separators ? withSeparators(integerPart) : integerPart;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

}  // namespace

std::string amount(double value) {
  return formatDecimal(value, 3, true, true);
}
std::string fixed(double value, int decimals) {
  return formatDecimal(value, decimals, false, false);
}
std::string whole(double value) {
  return formatDecimal(roundHalfUp(value), 0, false, false);
}
std::string rounded(double value) {
  return formatDecimal(roundHalfUp(value), 0, true, false);
}
std::string percent1(double ratio) {
  return fixed(ratio * 100, 1);
}

std::string plain(double value) {
  if (!std::isfinite(value)) return nonFinite(value);
  if (value == 0) return "0";
  std::array<char, 64> buffer{};
  // Whole numbers print without an exponent up to 1e21, as the user reads them.
  if (std::fabs(value) < 1e21 && value == std::floor(value)) {
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (error == std::errc()) return std::string(buffer.data(), end);
  }
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

double roundHalfUp(double value) {
  return wholeDollars(value);
}

std::string statusUpper(FilingStatus status) {
  std::string name = filingStatusName(status);
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

std::optional<BirthDate> parseBirthDate(const std::string& text) {
  auto digitsAt = [&](std::size_t from, std::size_t count) -> std::optional<int> {
    if (text.size() < from + count) return std::nullopt;
    int out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      out = out * 10 + (text[i] - '0');
    }
    return out;
  };
  const auto year = digitsAt(0, 4);
  const auto month = digitsAt(5, 2);
  const auto day = digitsAt(8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  if (text.size() > 10 && text[10] != 'T' && text[10] != ' ') return std::nullopt;
  return BirthDate{*year, *month};
}

std::optional<int> ageInYear(const std::string& dateOfBirth, int taxYear) {
  const auto birth = parseBirthDate(dateOfBirth);
  if (!birth) return std::nullopt;
  return taxYear - birth->year;
}

bool reachesSeventyAndAHalf(const std::string& dateOfBirth, int taxYear) {
  const auto birth = parseBirthDate(dateOfBirth);
  if (!birth) return false;
  const int age = taxYear - birth->year;
  return age >= 71 || (age == 70 && birth->month <= 6);
}

double value(const std::optional<double>& amount) {
  return amount.value_or(0.0);
}

double totalWages(const TaxComputationInput& input) {
  double sum = 0;
  for (const auto& w2 : input.w2s) sum += w2.wages;
  return sum;
}

double totalNec(const TaxComputationInput& input) {
  double sum = 0;
  for (const auto& nec : input.income1099NEC) sum += nec.nonemployeeCompensation;
  return sum;
}

double totalInterest(const TaxComputationInput& input) {
  double sum = 0;
  for (const auto& entry : input.income1099Int) sum += entry.interest;
  return sum;
}

double totalOrdinaryDividends(const TaxComputationInput& input) {
  double sum = 0;
  for (const auto& entry : input.income1099Div) sum += entry.ordinaryDividends;
  return sum;
}

double totalCapitalGainDistributions(const TaxComputationInput& input) {
  double sum = 0;
  for (const auto& entry : input.income1099Div) sum += value(entry.capitalGainDist);
  return sum;
}

double totalCharity(const TaxComputationInput& input) {
  return value(input.cashContributions) + value(input.noncashContributions) + value(input.charitableContributions);
}

double cashGifts(const TaxComputationInput& input) {
  if (input.cashContributions) return *input.cashContributions;
  return value(input.charitableContributions);
}

double homeOfficeArea(const ScheduleCBusiness& business) {
  if (business.homeOffice) {
    if (business.homeOffice->businessUseSqFt) return *business.homeOffice->businessUseSqFt;
    if (business.homeOffice->businessSqFt) return *business.homeOffice->businessSqFt;
  }
  return value(business.homeOfficeSqFt);
}

std::optional<SharedHomeOffices> sharedHomeOffices(const TaxComputationInput& input) {
  SharedHomeOffices shared;
  int count = 0;
  for (const auto& business : input.scheduleCBusinesses) {
    const double area = homeOfficeArea(business);
    if (!(area > 0)) continue;
    shared.list += (count++ > 0 ? " and " : "") + ("\"" + business.name + "\" (" + amount(area) + " sq ft)");
    shared.totalSqFt += area;
  }
  if (count < 2) return std::nullopt;
  return shared;
}

RoundNumberCount countRoundDeductions(const TaxComputationInput& input) {
  RoundNumberCount count;
  for (const auto& field : {input.charitableContributions, input.mortgageInterest, input.propertyTaxes, input.stateTaxesPaid,
                            input.medicalExpenses}) {
    if (!field || !(*field > 0)) continue;
    ++count.present;
    if (std::fmod(*field, 1000.0) == 0) ++count.round;
  }
  return count;
}

double saltCap(FilingStatus status) {
  const Salt& salt = defaultRules().salt;
  return status == FilingStatus::Mfs ? salt.capMFS : salt.cap;
}

double itemizedEstimate(const TaxComputationInput& input, double agi) {
  // The medical floor is 7.5 % of AGI; a negative AGI gives a floor of 0, never a floor that
  // would let the estimate exceed the expenses themselves.
  const double medicalFloor = 0.075 * std::max(0.0, agi);
  return value(input.mortgageInterest) +
         std::min(value(input.propertyTaxes) + value(input.stateTaxesPaid), saltCap(input.filingStatus)) + totalCharity(input) +
         std::max(0.0, value(input.medicalExpenses) - medicalFloor);
}

MarginalBracket marginalBracket(FilingStatus status, double taxableIncome) {
  for (const auto& bracket : defaultRules().federalBrackets.forStatus(status)) {
    if (bracket.min <= taxableIncome && taxableIncome < bracket.max) return {bracket.rate, bracket.max};
  }
  return {};
}

}  // namespace ombrel::agents
