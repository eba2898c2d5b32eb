#pragma once
// How to file a paper return: the steps, where to mail it and by when, rendered as the
// export's "filing-instructions.md".

#include <optional>
#include <string>
#include <vector>

#include "engine/tax_rules.h"

namespace ombrel {

inline constexpr const char* kIrsFreeFileUrl = "https://www.irs.gov/filing/free-file-do-your-federal-taxes-for-free";
inline constexpr const char* kIrsDirectFileUrl = "https://directfile.irs.gov";
inline constexpr const char* kFreeTaxUsaUrl = "https://www.freetaxusa.com";

struct FilingInstructionsRequest {
  std::string state;  // the first of the taxpayer's states, "SC" when none
  bool isRefund = true;
  double amount = 0;  // the refund, or the balance due as a positive amount
  int taxYear = 0;
  FilingStatus filingStatus = FilingStatus::Single;
};

struct FilingInstructions {
  std::string method = "mail";
  int taxYear = 0;             // names the exported folder, Ombrel-<year>-Return
  std::string mailingAddress;  // one line each
  std::string efileUrl;
  std::string deadline;  // "April 15, " + the year after the tax year
  std::vector<std::string> steps;
  std::string extensionInfo;
  std::optional<std::string> paymentInfo;  // balance due only
};

FilingInstructions buildFilingInstructions(const FilingInstructionsRequest& request);
std::string renderFilingInstructions(const FilingInstructions& instructions);

// "1,234", "1,234.50", "-71.50": thousands separators, cents only when there are any.
std::string formatDollars(double amount);

}  // namespace ombrel
