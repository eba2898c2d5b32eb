#include "forms/review_sections.h"

#include <algorithm>
#include <charconv>

#include "core/embedded.h"

OMBREL_DECLARE_EMBEDDED(forms_review);

namespace ombrel {

namespace {

const Json& sectionDefinitions() {
  static const Json definitions = [] {
    const auto text = findEmbedded(OMBREL_EMBEDDED(forms_review), "review-sections.json");
    return text ? Json::parse(*text) : Json::object();
  }();
  return definitions;
}

// A stored amount: a number, or text that reads as one; anything else counts 0.
double amount(const Json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto it = object.find(key);
  if (it == object.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) return value;
  }
  return 0;
}

bool present(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) && !object.at(key).is_null() && object.at(key) != "";
}

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

std::optional<CalendarDate> readDate(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  CalendarDate date;
  auto part = [&](std::size_t from, std::size_t length, int& out) {
    const auto [end, ec] = std::from_chars(text.data() + from, text.data() + from + length, out);
    return ec == std::errc() && end == text.data() + from + length;
  };
  if (!part(0, 4, date.year) || !part(5, 2, date.month) || !part(8, 2, date.day)) return std::nullopt;
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
  return date;
}

// Whole years of age on the given day.
int ageOn(const CalendarDate& birth, const CalendarDate& day) {
  int age = day.year - birth.year;
  if (day.month < birth.month || (day.month == birth.month && day.day < birth.day)) --age;
  return age;
}

}  // namespace

Result<Json> reviewSectionDefinition(std::string_view section) {
  const Json& sections = sectionDefinitions().value("sections", Json::object());
  const auto it = sections.find(std::string(section));
  if (it == sections.end()) return Result<Json>::failure("unknown review section `" + std::string(section) + "`");
  return Result<Json>::success(*it);
}

namespace {

bool filled(const Json& record, const Json& field) {
  const std::string name = field.value("name", std::string());
  if (!record.is_object() || !record.contains(name)) return false;
  const Json& value = record.at(name);
  return !value.is_null() && value != "" && value != false;
}

bool requiredFilled(const Json& fields, const Json& record) {
  if (!fields.is_array()) return true;
  for (const Json& field : fields) {
    if (field.value("required", false) && !filled(record, field)) return false;
  }
  return true;
}

bool shown(const Json& block, const Json& document) {
  const auto when = block.find("showWhen");
  if (when == block.end()) return true;
  const std::string field = when->value("field", std::string());
  const Json value = document.is_object() && document.contains(field) ? document.at(field) : Json();
  const Json& allowed = when->value("in", Json::array());
  return value.is_string() && std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

}  // namespace

bool sectionComplete(const Json& definition, const Json& document) {
  if (!document.is_object() || document.empty()) return false;
  for (const Json& block : definition.value("blocks", Json::array())) {
    if (!shown(block, document)) continue;
    if (!requiredFilled(block.value("fields", Json::array()), document)) return false;
    const auto list = block.find("list");
    if (list == block.end()) continue;
    const Json rows = document.value(list->value("key", std::string()), Json::array());
    if (!rows.is_array()) return false;
    for (const Json& row : rows) {
      if (!requiredFilled(list->value("fields", Json::array()), row)) return false;
    }
  }
  return true;
}

DeductionComparison compareDeductions(const Json& deductions, FilingStatus status, const TaxRules& rules,
                                      std::optional<double> agi) {
  DeductionComparison out;
  out.taxYear = rules.taxYear;
  out.filingStatus = filingStatusName(status);
  out.standard = rules.standardDeduction.forStatus(status);
  out.saltCap = status == FilingStatus::Mfs ? rules.salt.capMFS : rules.salt.cap;
  const double medical = amount(deductions, "medicalExpenses");
  out.medical = agi ? std::max(0.0, medical - 0.075 * std::max(0.0, *agi)) : medical;
  out.salt = std::min(amount(deductions, "stateTaxesPaid") + amount(deductions, "propertyTaxes"), out.saltCap);
  out.mortgage = (present(deductions, "mortgageInterestAcquisition") ? amount(deductions, "mortgageInterestAcquisition")
                                                                     : amount(deductions, "mortgageInterest")) +
                 amount(deductions, "mortgageInterestHELOC");
  out.charity = amount(deductions, "cashContributions") + (present(deductions, "noncashContributions")
                                                               ? amount(deductions, "noncashContributions")
                                                               : amount(deductions, "charitableContributions"));
  out.other =
      amount(deductions, "investmentInterest") + amount(deductions, "casualtyLossFederal") + amount(deductions, "gamblingLosses");
  out.itemized = out.medical + out.salt + out.mortgage + out.charity + out.other;
  out.automatic = out.standard >= out.itemized ? "standard" : "itemized";
  const std::string method = deductions.is_object() ? deductions.value("deductionMethod", std::string()) : "";
  out.method = method == "standard" || method == "itemized" ? method : "";
  return out;
}

Json toJson(const DeductionComparison& c) {
  return Json{{"taxYear", c.taxYear},   {"filingStatus", c.filingStatus}, {"standard", c.standard},
              {"saltCap", c.saltCap},   {"medical", c.medical},           {"salt", c.salt},
              {"mortgage", c.mortgage}, {"charity", c.charity},           {"other", c.other},
              {"itemized", c.itemized}, {"automatic", c.automatic},       {"method", c.method}};
}

DependentCounts countDependents(const Json& dependents, int taxYear) {
  DependentCounts counts;
  if (!dependents.is_array()) return counts;
  const CalendarDate yearEnd{taxYear, 12, 31};
  for (const Json& dependent : dependents) {
    if (!dependent.is_object()) continue;
    const std::string ssn = dependent.value("ssn", std::string());
    const auto birth = readDate(dependent.value("dateOfBirth", std::string()));
    const bool child = birth && ageOn(*birth, yearEnd) < 17 && !ssn.empty();
    ++(child ? counts.qualifyingChildren : counts.otherDependents);
  }
  return counts;
}

Json toJson(const DependentCounts& counts) {
  return Json{{"qualifyingChildren", counts.qualifyingChildren}, {"otherDependents", counts.otherDependents}};
}

std::optional<bool> sixtyFiveOrOlder(std::string_view dateOfBirth, int taxYear) {
  const auto birth = readDate(dateOfBirth);
  if (!birth) return std::nullopt;
  return ageOn(*birth, CalendarDate{taxYear + 1, 1, 1}) >= 65;
}

}  // namespace ombrel
