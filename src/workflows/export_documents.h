#pragma once
// The text files of the export folders and the choice of forms for the packet, as pure
// functions of the computed return (the packet's forms from the typed federal result; the text
// files from the federal and state results as the JSON the engine writes, under their record
// key names).

#include <chrono>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/computation_result.h"
#include "workflows/return_validation.h"

namespace ombrel {

// The packet's form keys in packet order: Form 1040 always, every other form when one of its
// mapped lines carries an amount other than zero, Form 8949 when the computation lists any sale
// on it.
std::vector<std::string> selectPacketForms(const TaxComputationResult& federal);

// "2026-02-01T09:30:00.000Z"
std::string isoTimestamp(std::chrono::system_clock::time_point time);

// "free-file-copy-guide.md"
std::string renderFreeFileGuide(int taxYear, const Json& federal);

struct ReturnSummaryFacts {
  int taxYear = 0;
  std::string generatedAt;
  std::string taxpayerName;  // first and last name
  std::string filingStatus;  // "mfj", ...
  Json federal;
  std::string residentState;
  Json stateReturn;
  ValidationResult validation;
};

// "summary.md"
std::string renderReturnSummary(const ReturnSummaryFacts& facts);
// "README.md" of the Return folder; `files` are the paths recorded before it.
std::string renderReturnReadme(int taxYear, const std::string& generatedAt, const std::vector<std::string>& files);

struct ChecklistProgress {
  int checked = 0;
  int total = 0;
  int percent = 0;  // 0 without items
};

// Items are lines that start, after optional blanks, with "-", spaces and a box "[ ]", "[x]"
// or "[X]"; checked items hold x.
ChecklistProgress countChecklist(const std::string& checklist);
// "README.md" of the Export folder; `leftOut` says which records could not be read and why.
std::string renderTaxProReadme(int taxYear, const std::string& generatedAt, const ChecklistProgress& progress,
                               const std::vector<std::string>& files, const std::vector<std::string>& leftOut = {});

// The instructions that precede the checklist and the taxpayer profile in the tax-pro
// narrative prompt.
extern const char* const kTaxProSummaryInstructions;

}  // namespace ombrel
