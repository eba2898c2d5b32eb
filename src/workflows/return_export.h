#pragma once
// The two export folders, written from the tax workspace into a folder the user chose:
//
// - "full-service" (generateReturn): computes the federal and state return, fills the IRS
//   packet, validates the return and writes "Ombrel-<year>-Return" with the packet, the
//   machine-readable return, filing instructions, an e-file copy guide, a summary and a README.
// - "tax-pro" (exportForTaxPro): copies the checklist, the taxpayer profile, the income,
//   deduction and expense records and the uploaded documents, asks the AI provider for a
//   narrative for the tax professional, and writes "Ombrel-<year>-Export" with a README.
//
// Everything is written locally. Every text and JSON file passes through the PII mask first;
// the filled PDF and the copied documents are written as they are. A folder is written as a
// whole (ExportFolder): when the export fails, an earlier export of the same name is left
// exactly as it was.

#include <functional>
#include <string>
#include <vector>

#include "assistant/ai_provider.h"
#include "core/json.h"
#include "core/result.h"
#include "forms/form_packet.h"
#include "workflows/return_validation.h"

namespace ombrel {

class WorkspaceStore;

inline constexpr const char* kNoTaxpayerMessage = "taxpayer.json not found — cannot generate return";

struct ExportResult {
  std::string exportDir;
  std::vector<std::string> files;  // relative paths in writing order
  int validationErrors = 0;
  int validationWarnings = 0;
  bool isRefund = true;
  double refundOrOwed = 0;
  Json stateReturn;
  ValidationResult validation;  // the issues behind the two counts (not part of the JSON record)
};

Json toJson(const ExportResult& result);

struct ExportOptions {
  // The model completion for the tax-pro narrative (the application passes its runCompletion);
  // without one the narrative is left out, as when the model fails.
  std::function<CompletionResult(const std::string& prompt)> complete;
  // The calendar year used when the taxpayer document names no tax year; today's when 0.
  int currentYear = 0;
};

// Fails with kNoTaxpayerMessage without a taxpayer document, with the validator's or the rules
// message when the return cannot be computed, or with the error of a write.
Result<ExportResult> generateReturn(const WorkspaceStore& workspace, const std::string& exportRoot,
                                    const ExportOptions& options = {});

// The filled IRS packet of the workspace's return, as the full-service export writes it to
// federal/Form-1040.pdf, without writing anything. Fails like generateReturn, or when no
// fill-in form could be filled.
Result<FilledPacket> fillWorkspacePacket(const WorkspaceStore& workspace);

// The relative paths written, without "README.md". Fails when the checklist cannot be read or
// a write fails; a failed AI narrative only leaves out "summary.md".
Result<std::vector<std::string>> exportForTaxPro(const WorkspaceStore& workspace, const std::string& exportRoot,
                                                 const ExportOptions& options = {});

}  // namespace ombrel
