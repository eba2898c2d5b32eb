#pragma once
// The lines one person's own Schedule SE prints.

#include <string>

#include "engine/calculators/schedule_se.h"
#include "engine/line_item.h"
#include "engine/tax_rules.h"

namespace ombrel {

// From line 2 (net profit) to line 13 (the deductible half): "SE-2", "SE-3", "SE-4a", "SE-4c",
// "SE-6", "SE-8a", "SE-8d", "SE-9", "SE-10", "SE-11", "SE-12", "SE-13". `who` names the person
// in the descriptions.
LineItems scheduleSEPrintedLines(const SelfEmploymentPersonResult& person, double w2SSWages, const std::string& who,
                                 const TaxRules& rules = defaultRules());

}  // namespace ombrel
