#include "engine/calculators/form1099r.h"
#include "engine/describe.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace ombrel {
namespace {

// Box 7 codes whose distribution is not taxable: direct rollovers (G, H), qualified Roth
// distributions (Q, T) and recharacterizations (R).
constexpr std::string_view kNontaxableCodes = "GHQRT";
// Early distribution with no known exception (1) and early Roth IRA distribution (J): 10 %,
// IRC §72(t)(1). Early SIMPLE IRA distribution in the first two years (S): 25 %, IRC §72(t)(6).
constexpr std::string_view kTenPercentCodes = "1J";
constexpr std::string_view kSimpleIraCode = "S";
constexpr std::string_view kIraOnlyCodes = "SJ";
constexpr double kEarlyRate = 0.10;
constexpr double kSimpleIraEarlyRate = 0.25;

// The code as the payer wrote it, without blanks and in capitals ("7d " reads as "7D").
std::string normalizedCode(const std::string& code) {
  std::string out;
  for (char c : code) {
    if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool hasAnyOf(const std::string& code, std::string_view set) {
  return code.find_first_of(set) != std::string::npos;
}

}  // namespace

RetirementDistributionsResult computeForm1099R(const std::vector<Distribution1099R>& distributions) {
  RetirementDistributionsResult result;
  RetirementDistributionsOutput& out = result.output;
  LineItems& lines = result.lineItems;
  EarlyDistributionTax primary{"primary"}, spouse{"spouse"};

  for (const Distribution1099R& d : distributions) {
    const std::string code = normalizedCode(d.distributionCode);
    const double gross = d.grossDistribution;
    const double taxable = hasAnyOf(code, kNontaxableCodes) ? 0 : d.taxableAmount.value_or(gross);
    out.totalGross += gross;
    out.totalTaxable += taxable;
    out.totalNontaxable += gross - taxable;
    // The payer's IRA/SEP/SIMPLE box says the distribution comes from an IRA; so do codes S
    // (SIMPLE IRA in its first two years) and J (early Roth IRA distribution), which only an IRA
    // carries. Every other distribution is reported as a pension or annuity.
    const bool fromIra = d.iraSepSimple || hasAnyOf(code, kIraOnlyCodes);
    (fromIra ? out.iraGross : out.pensionGross) += gross;
    (fromIra ? out.iraTaxable : out.pensionTaxable) += taxable;
    const double rate = hasAnyOf(code, kSimpleIraCode) ? kSimpleIraEarlyRate : hasAnyOf(code, kTenPercentCodes) ? kEarlyRate : 0;
    if (rate > 0) {
      EarlyDistributionTax& person = d.isSpouse ? spouse : primary;
      person.additionalTax += rate * taxable;
      person.earlyDistributions += taxable;
      out.earlyWithdrawalPenalty += rate * taxable;
      out.earlyDistributions += taxable;
    }
    out.totalWithholding += d.fedWithholding.value_or(0);
    lines.push_back({"1099R-dist", "Form 1099-R: distribution from " + d.payer + " (code " + d.distributionCode + ")", gross});
  }

  if (out.earlyWithdrawalPenalty > 0) {
    lines.push_back(
        {"1099R-penalty", "Form 1099-R: early withdrawal penalty (10% or 25% for SIMPLE IRA)", out.earlyWithdrawalPenalty});
    // Form 5329 Part I: no exception is known beyond the payer's codes, so the whole of line 1
    // is subject to the tax; line 4 holds 10 %, plus 15 % more of SIMPLE IRA amounts. Each
    // spouse's form carries only the distributions paid to that spouse.
    for (const EarlyDistributionTax* person : {&primary, &spouse}) {
      if (person->additionalTax <= 0) continue;
      out.form5329.push_back(*person);
      const std::string whose = person == &spouse ? " (spouse)" : "";
      lines.push_back({"5329-1", "Form 5329 line 1: early distributions included in income" + whose, person->earlyDistributions});
      lines.push_back({"5329-3", "Form 5329 line 3: amount subject to additional tax" + whose, person->earlyDistributions});
      lines.push_back({"5329-4", "Form 5329 line 4: additional tax on early distributions" + whose, person->additionalTax});
    }
  }
  lines.push_back({"1099R-total-taxable", "Form 1099-R: total taxable distributions", out.totalTaxable});
  return result;
}

Json toJson(const RetirementDistributionsOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
