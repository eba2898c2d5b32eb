#include "engine/state_return.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/money.h"
#include "engine/coercion.h"
#include "engine/tax_table.h"

namespace ombrel {

namespace {

// South Carolina individual income tax (SC1040). The brackets and the dependent exemption
// change by year and come from the year's rules; the two-wage-earner credit is statutory:
// 0.7 % of the lower-earning spouse's SC qualified earned income up to 50,000, so at most 350
// (SC Code §12-6-3330).
constexpr double kScTwoWageEarnerRate = 0.007;
constexpr double kScTwoWageEarnerIncomeCap = 50'000;
// SC1040TT: below 100,000 of SC taxable income the tax comes from the table's 50-dollar rows.
constexpr double kScTaxTableRowWidth = 50;

std::string trimmedUpper(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  std::string out = text.substr(first, last - first + 1);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string residentStateOf(const Json& taxpayer) {
  if (!taxpayer.is_object()) return {};
  if (const auto states = taxpayer.find("states"); states != taxpayer.end() && states->is_array()) {
    for (const Json& element : *states) {
      if (!element.is_string()) continue;
      std::string code = trimmedUpper(element.get<std::string>());
      if (!code.empty()) return code;
    }
  }
  if (const auto state = taxpayer.find("state"); state != taxpayer.end() && state->is_string()) {
    return trimmedUpper(state->get<std::string>());
  }
  return {};
}

StateReturnInput stateReturnInput(const std::string& stateCode, const TaxComputationInput& input,
                                  const TaxComputationResult& federal, const Json& payments) {
  StateReturnInput out;
  out.federalAGI = federal.agi;
  out.filingStatus = input.filingStatus;
  out.federalTaxableIncome = federal.taxableIncome;
  for (const W2Entry& w2 : input.w2s) {
    out.fedWithholding += w2.fedWithholding;
    const std::string w2State = trimmedUpper(w2.state.value_or(""));
    if (w2State.empty() || w2State == stateCode) out.stateWithholding += w2.stateTax.value_or(0.0);
  }
  out.estimatedStateTaxPaid = coerce::number(coerce::field(payments, "estimatedStateTaxPaid"));
  out.dependents = static_cast<int>(input.dependents.size());
  for (const W2Entry& w2 : input.w2s) (w2.isSpouse ? out.spouseEarnedIncome : out.primaryEarnedIncome) += w2.wages;
  if (federal.scheduleC) {
    for (const auto& business : federal.scheduleC->businesses) {
      (business.isSpouse ? out.spouseEarnedIncome : out.primaryEarnedIncome) += business.netProfit;
    }
  }
  return out;
}

SouthCarolinaOutput computeSouthCarolina(const StateReturnInput& input, const SouthCarolinaRules& rules) {
  SouthCarolinaOutput out;
  out.scTaxableIncome = std::max(0.0, input.federalTaxableIncome - rules.dependentExemption * input.dependents);
  out.scTax = tableTaxWithUniformRows(out.scTaxableIncome, rules.brackets, kScTaxTableRowWidth);
  if (input.filingStatus == FilingStatus::Mfj) {
    const double lowerEarnings = std::max(0.0, std::min(input.primaryEarnedIncome, input.spouseEarnedIncome));
    const double credit = cents(kScTwoWageEarnerRate * std::min(lowerEarnings, kScTwoWageEarnerIncomeCap));
    out.scCredits = std::min(credit, out.scTax);  // nonrefundable
  }
  out.scTaxAfterCredits = std::max(0.0, out.scTax - out.scCredits);
  out.scWithholding = input.stateWithholding + input.estimatedStateTaxPaid;
  out.scRefundOrOwed = out.scWithholding - out.scTaxAfterCredits;
  out.lineItems = {{"1", "Federal taxable income", input.federalTaxableIncome},
                   {"4", "SC taxable income", out.scTaxableIncome},
                   {"6", "SC income tax", out.scTax},
                   {"10", "Total credits", out.scCredits},
                   {"11", "Tax after credits", out.scTaxAfterCredits},
                   {"17", "Total payments", out.scWithholding}};
  if (out.scRefundOrOwed >= 0) {
    out.lineItems.push_back({"20", "Refund", out.scRefundOrOwed});
  } else {
    out.lineItems.push_back({"20", "Amount owed", -out.scRefundOrOwed});
  }
  return out;
}

StateReturnResult computeStateReturn(const std::string& stateCode, const TaxComputationInput& input,
                                     const TaxComputationResult& federal, const Json& payments, const TaxRules& rules) {
  StateReturnResult result;
  if (stateCode == "SC") {
    result.state = "SC";
    if (rules.southCarolina) {
      result.output = computeSouthCarolina(stateReturnInput(stateCode, input, federal, payments), *rules.southCarolina);
    } else {
      result.reason = "South Carolina's " + std::to_string(rules.taxYear) +
                      " tax brackets and dependent exemption are not yet known, so no South Carolina worksheet was computed.";
    }
  } else {
    result.state = "UNSUPPORTED";
    result.stateCode = stateCode;
  }
  return result;
}

StateReturnResult computeStateReturn(const std::string& stateCode, const TaxComputationInput& input,
                                     const TaxComputationResult& federal, const Json& payments) {
  const auto rules = rulesForYear(input.taxYear);
  return computeStateReturn(stateCode, input, federal, payments, rules ? **rules : defaultRules());
}

Json toJson(const StateReturnResult& result) {
  Json out = Json::object();
  out["state"] = result.state;
  if (result.output) {
    const SouthCarolinaOutput& o = *result.output;
    out["output"] = {{"scTaxableIncome", o.scTaxableIncome},
                     {"scTax", o.scTax},
                     {"scCredits", o.scCredits},
                     {"scTaxAfterCredits", o.scTaxAfterCredits},
                     {"scWithholding", o.scWithholding},
                     {"scRefundOrOwed", o.scRefundOrOwed},
                     {"lineItems", toJson(o.lineItems)}};
  } else if (!result.reason.empty()) {
    out["stateCode"] = result.state;
    out["reason"] = result.reason;
  } else {
    out["stateCode"] = result.stateCode;
  }
  normalizeJsonAmounts(out);
  return out;
}

}  // namespace ombrel
