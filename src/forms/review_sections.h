#pragma once
// What the return review's editing sections need from the core: the fields each section edits
// (labels, kinds, groups, lists; compiled in from review/review-sections.json), the
// standard-versus-itemized comparison shown above the Schedule A fields, the count of children
// and other dependents for the child tax credit, and the 65-or-older flag a date of birth sets.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "engine/tax_rules.h"

namespace ombrel {

// The definition of one editing section ("personal", "capital-gains", "gambling",
// "adjustments", "deductions", "credits", "payments"): {document, blocks}. Fails with
// "unknown review section `<id>`" for any other identifier.
Result<Json> reviewSectionDefinition(std::string_view section);

// Whether a section's required data is there: the document holds something, every required
// field of the blocks it shows is filled, and every row of its lists has its required fields.
bool sectionComplete(const Json& definition, const Json& document);

struct DeductionComparison {
  int taxYear = 0;
  std::string filingStatus;  // "single", "mfj", "mfs" or "hoh"
  double standard = 0;       // the tax year's base standard deduction of the filing status
  double saltCap = 0;
  double medical = 0;  // the part above 7.5% of AGI when AGI is known, else as entered
  double salt = 0;
  double mortgage = 0;
  double charity = 0;
  double other = 0;
  double itemized = 0;
  std::string automatic;  // "standard" when it is at least the itemized total, else "itemized"
  std::string method;     // the stored choice: "", "standard" or "itemized"
};

// The comparison for the `deductions` document; `agi` is the computed return's line 11 when
// the return computes.
DeductionComparison compareDeductions(const Json& deductions, FilingStatus status, const TaxRules& rules,
                                      std::optional<double> agi);
Json toJson(const DeductionComparison& comparison);

struct DependentCounts {
  int qualifyingChildren = 0;  // under 17 on December 31 of the tax year, with an SSN
  int otherDependents = 0;
};

DependentCounts countDependents(const Json& dependents, int taxYear);
Json toJson(const DependentCounts& counts);

// Whether a person born on `dateOfBirth` (YYYY-MM-DD) is 65 or older on January 1 of the year
// after the tax year; nothing when the date cannot be read.
std::optional<bool> sixtyFiveOrOlder(std::string_view dateOfBirth, int taxYear);

}  // namespace ombrel
