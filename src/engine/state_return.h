#pragma once
// The resident state's return, worked out from the federal figures. South Carolina ("SC") is
// the only state supported, as a worksheet for the user's reference rather than a filing-ready
// form; every other state, and no state at all, gives the unsupported marker, which the screens
// present as "state liability unknown", never as zero.

#include <optional>
#include <string>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"
#include "engine/line_item.h"

namespace ombrel {

// The federal figures a state return starts from.
struct StateReturnInput {
  double federalAGI = 0;
  FilingStatus filingStatus = FilingStatus::Single;
  double federalTaxableIncome = 0;
  double fedWithholding = 0;    // Σ W-2 federal withholding
  double stateWithholding = 0;  // Σ W-2 state tax of the W-2s of this state or of no stated state
  double estimatedStateTaxPaid = 0;
  int dependents = 0;
  double retirementDeduction = 0;
  // SC qualified earned income of each spouse (wages plus self-employment profit), for the
  // married-couple two-wage-earner credit.
  double primaryEarnedIncome = 0;
  double spouseEarnedIncome = 0;
};

struct SouthCarolinaOutput {
  double scTaxableIncome = 0;
  double scTax = 0;
  double scCredits = 0;
  double scTaxAfterCredits = 0;
  double scWithholding = 0;   // state withholding plus estimated state tax: the payments of line 17
  double scRefundOrOwed = 0;  // positive refund, negative amount owed
  LineItems lineItems;
};

struct StateReturnResult {
  std::string state;                          // "SC", or "UNSUPPORTED"
  std::optional<SouthCarolinaOutput> output;  // for "SC" when the year's figures are known
  std::string stateCode;                      // for "UNSUPPORTED": the code as given, possibly empty
  // For "SC" without output: why no worksheet was computed (the year's figures are not known).
  std::string reason;
};

// The resident state of a taxpayer document: the first element of `states` that is a
// non-blank string, else `state` when it is a string, trimmed and in upper case; "" when none.
std::string residentStateOf(const Json& taxpayer);

// The state's figures from the federal input and result.
StateReturnInput stateReturnInput(const std::string& stateCode, const TaxComputationInput& input,
                                  const TaxComputationResult& federal, const Json& payments);

// South Carolina for the code "SC" under the year's South Carolina figures (`rules`, the
// return year's); when that year's figures are not known, "SC" without output and with the
// reason. The unsupported marker with the code for anything else. `payments` is the
// workspace's payments document (its `estimatedStateTaxPaid`), or an empty object. Never
// fails: missing amounts count as 0.
StateReturnResult computeStateReturn(const std::string& stateCode, const TaxComputationInput& input,
                                     const TaxComputationResult& federal, const Json& payments, const TaxRules& rules);
// The same under the rules of the input's tax year.
StateReturnResult computeStateReturn(const std::string& stateCode, const TaxComputationInput& input,
                                     const TaxComputationResult& federal, const Json& payments = Json::object());

// The South Carolina worksheet alone.
SouthCarolinaOutput computeSouthCarolina(const StateReturnInput& input, const SouthCarolinaRules& rules);

Json toJson(const StateReturnResult& result);

}  // namespace ombrel
