#include "workflows/return_validation.h"

#include "core/text.h"

namespace ombrel {
namespace {

constexpr const char* kPlaceholderSsn = "000-00-0000";  // what the input holds when no SSN was entered
constexpr double kWithholdingShareOfWages = 0.5;
constexpr double kCharityShareOfAgi = 0.6;  // the cash-gift limit of IRC §170(b)(1)(G)

// Empty, the placeholder, or any spelling of nine zeros: the IRS issues no such number.
bool missingSsn(const std::string& ssn) {
  const std::string trimmed = trim(ssn);
  if (trimmed.empty() || trimmed == kPlaceholderSsn) return true;
  return trimmed.find_first_not_of("0- ") == std::string::npos;
}

void addError(ValidationResult& result, std::string code, std::optional<std::string> field, std::string message,
              std::optional<std::string> suggestion = std::nullopt) {
  result.errors.push_back({std::move(code), "error", std::move(field), std::move(message), std::move(suggestion)});
}

void addWarning(ValidationResult& result, std::string code, std::optional<std::string> field, std::string message) {
  result.warnings.push_back({std::move(code), "warning", std::move(field), std::move(message), std::nullopt});
}

}  // namespace

ValidationResult validateReturn(const TaxComputationInput& input, const LineItems& federalLines) {
  ValidationResult result;
  if (missingSsn(input.primary.ssn)) {
    addError(result, "SSN-001", "primary.ssn", "Primary taxpayer SSN is required", "Enter your Social Security Number");
  }
  if (trim(input.primary.firstName).empty() || trim(input.primary.lastName).empty()) {
    addError(result, "NAME-001", "primary.name", "Primary taxpayer name is required");
  }
  if (input.filingStatus == FilingStatus::Mfj && (!input.spouse || missingSsn(input.spouse->ssn))) {
    addError(result, "SSN-002", "spouse.ssn", "Spouse SSN is required for Married Filing Jointly");
  }
  for (std::size_t i = 0; i < input.dependents.size(); ++i) {
    const Dependent& dependent = input.dependents[i];
    if (!missingSsn(dependent.ssn)) continue;
    const std::string who = dependent.firstName.empty() ? std::to_string(i + 1) : dependent.firstName;
    addError(result, "DEP-SSN-" + std::to_string(i), "dependents[" + std::to_string(i) + "].ssn",
             "Dependent " + who + " SSN is required", "Enter the dependent's Social Security Number");
  }

  double wages = 0;
  double withholding = 0;
  for (const W2Entry& w2 : input.w2s) {
    wages += w2.wages;
    withholding += w2.fedWithholding;
  }
  if (!input.w2s.empty() && wages == 0) {
    addWarning(result, "INC-001", "w2s", "W-2 wages total is $0 — verify this is correct");
  }
  if (wages > 0 && withholding > wages * kWithholdingShareOfWages) {
    addWarning(result, "WITH-001", std::nullopt, "Federal withholding exceeds 50% of wages — verify W-2 amounts");
  }
  std::optional<double> agi;
  for (const LineItem& item : federalLines) {
    if (item.line == "11") agi = item.value;
  }
  if (agi && *agi > 0 && input.charitableContributions.value_or(0) > *agi * kCharityShareOfAgi) {
    addWarning(result, "DED-001", "charitableContributions",
               "Charitable contributions exceed 60% of AGI — this may trigger IRS review");
  }
  const bool hasHsa = input.hsaContributions.value_or(0) > 0 || input.hsaEmployerContributions.value_or(0) > 0 ||
                      input.hsaDistributions.value_or(0) > 0;
  if (hasHsa && !input.hsaCoverageType) {
    addWarning(result, "HSA-001", "hsaCoverageType",
               "HSA coverage type is not recorded — choose self-only or family coverage (Form 8889 line 1); the "
               "self-only limit is used until you do");
  }
  // Amounts given but not deducted or credited, each with its reason.
  for (const LineItem& item : federalLines) {
    if (item.line == "1A-refused") addWarning(result, "S1A-001", std::nullopt, item.description);
    if (item.line == "2441-MFS") addWarning(result, "CARE-001", "livedApartFromSpouse", item.description);
  }
  result.isValid = result.errors.empty();
  return result;
}

void checkDigitalAssetAnswer(ValidationResult& result, std::optional<bool> answer) {
  if (answer) return;
  addWarning(result, "DIGITAL-001", "digitalAssets",
             "The digital asset question on Form 1040 is unanswered — answer Yes or No before filing");
}

void addUnreadableDocuments(ValidationResult& result, const std::vector<MarshallerNote>& unreadable) {
  for (const MarshallerNote& note : unreadable) {
    std::optional<std::string> file;
    if (note.details && note.details->contains("file") && (*note.details)["file"].is_string())
      file = (*note.details)["file"].get<std::string>();
    addError(result, "READ-" + std::to_string(result.errors.size() + 1), file, note.message,
             "Correct or replace the file, then compute the return again");
  }
  result.isValid = result.errors.empty();
}

Json toJson(const ValidationIssue& issue) {
  Json out = Json::object();
  out["code"] = issue.code;
  out["severity"] = issue.severity;
  if (issue.field) out["field"] = *issue.field;
  out["message"] = issue.message;
  if (issue.suggestion) out["suggestion"] = *issue.suggestion;
  return out;
}

Json toJson(const ValidationResult& result) {
  Json errors = Json::array();
  for (const auto& issue : result.errors) errors.push_back(toJson(issue));
  Json warnings = Json::array();
  for (const auto& issue : result.warnings) warnings.push_back(toJson(issue));
  Json out = Json::object();
  out["isValid"] = result.isValid;
  out["errors"] = std::move(errors);
  out["warnings"] = std::move(warnings);
  return out;
}

}  // namespace ombrel
