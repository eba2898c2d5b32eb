#pragma once
// The first document checklist, written when onboarding completes: the prompt that asks the
// model for a checklist personalised to the profile, and the fixed checklist used when no
// model answers.

#include <string>

#include "core/json.h"

namespace ombrel {

// `data` is the onboarding wizard's data (taxYear, filingStatus, names, dependents,
// incomeTypes, states, mode).
std::string firstChecklistPrompt(const Json& data);
std::string fallbackChecklist(const Json& data);

}  // namespace ombrel
