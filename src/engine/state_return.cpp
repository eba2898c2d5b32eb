#include "engine/state_return.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/money.h"
#include "engine/coercion.h"

namespace ombrel {

namespace {

// South Carolina individual income tax (SC1040): the worksheet uses one set of amounts for
// every supported year.
constexpr double kScDependentDeduction = 4'620;  // per dependent
constexpr double kScMfjCreditCap = 350;          // married filing jointly (two-wage-earner) credit
struct ScBracket {
  double min;
  double max;
  double rate;
};
constexpr std::array<ScBracket, 3> kScBrackets{{{0, 3'460, 0.0}, {3'460, 17'330, 0.03}, {17'330, 1e308, 0.06}}};

std::string trimmedUpper(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  std::string out = text.substr(first, last - first + 1);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The same walk as the federal brackets: each bracket's width, stopping at the first empty
// slice.
double scBracketTax(double amount) {
  double remaining = amount, tax = 0;
  for (const ScBracket& b : kScBrackets) {
    const double slice = std::min(remaining, b.max - b.min);
    if (slice <= 0) break;
    tax += slice * b.rate;
    remaining -= slice;
  }
  return cents(tax);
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
  return out;
}

SouthCarolinaOutput computeSouthCarolina(const StateReturnInput& input) {
  SouthCarolinaOutput out;
  out.scTaxableIncome = std::max(0.0, input.federalTaxableIncome - kScDependentDeduction * input.dependents);
  out.scTax = scBracketTax(out.scTaxableIncome);
  out.scCredits = input.filingStatus == FilingStatus::Mfj ? std::min(kScMfjCreditCap, out.scTax) : 0.0;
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
                                     const TaxComputationResult& federal, const Json& payments) {
  StateReturnResult result;
  if (stateCode == "SC") {
    result.state = "SC";
    result.output = computeSouthCarolina(stateReturnInput(stateCode, input, federal, payments));
  } else {
    result.state = "UNSUPPORTED";
    result.stateCode = stateCode;
  }
  return result;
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
  } else {
    out["stateCode"] = result.stateCode;
  }
  normalizeJsonAmounts(out);
  return out;
}

}  // namespace ombrel
