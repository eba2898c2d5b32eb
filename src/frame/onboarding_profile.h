#pragma once
// What the first-run wizard collects, turned into what the workspace keeps: the taxpayer
// document (keys in a fixed order, spouse only for married filers), and a previous return's
// extraction result folded into the wizard's data without overwriting what the user entered.

#include <string>

#include "core/json.h"

namespace ombrel {

// The wizard's data as the screen holds it: taxYear, workingDirectory, filingStatus, the four
// names, dependents [{id, name, ssn, dob, relationship}], incomeTypes, states, mode, ...
using OnboardingData = Json;

bool isMarriedFilingStatus(const std::string& filingStatus);

// {taxYear, filingStatus, primary {firstName, lastName}, spouse ({firstName, lastName} for
// "mfj"/"mfs", otherwise null), dependents (as entered, ids kept), incomeTypes, states, mode,
// workingDirectory}, in this key order. Names are trimmed.
Json taxpayerDocumentFrom(const OnboardingData& data);

// Why a profile cannot be written yet, in the wizard's words; empty when it can.
std::string profileIncompleteReason(const OnboardingData& data);

struct ExtractionFill {
  // "done", "needs-password" or "failed"
  std::string status;
  // `data` with only the fields the user left untouched filled from the extraction.
  OnboardingData data;
};

// Folds an extraction result ({documentType, extractedData, confidence, method, rawText}) into
// the wizard's data. The filing status is taken only while it is still "single"; names only
// where empty; dependents, income types and states only while the current list is empty.
// A result with nothing recognised asks for a password when its text says the file is
// encrypted, ends as done with nothing filled when text was read (over 100 characters), and
// fails otherwise.
ExtractionFill fillFromExtraction(const OnboardingData& data, const Json& result);

// The status for an extraction that failed outright with `error`.
std::string statusForExtractionError(const std::string& error);

}  // namespace ombrel
