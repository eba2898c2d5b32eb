#include "assistant/first_checklist.h"

#include <vector>

#include "core/text.h"
#include "frame/onboarding_profile.h"

namespace ombrel {

namespace {

std::string textOf(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::vector<std::string> listOf(const Json& data, const char* key) {
  std::vector<std::string> items;
  const auto it = data.find(key);
  if (it == data.end() || !it->is_array()) return items;
  for (const Json& item : *it) items.push_back(item.is_string() ? item.get<std::string>() : item.dump());
  return items;
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

}  // namespace

std::string firstChecklistPrompt(const Json& data) {
  const std::string year = textOf(data, "taxYear");
  const std::string filingStatus = textOf(data, "filingStatus");
  std::vector<std::string> dependents;
  if (const auto it = data.find("dependents"); it != data.end() && it->is_array()) {
    for (const Json& dependent : *it) dependents.push_back(dependent.is_object() ? textOf(dependent, "name") : "");
  }
  std::string prompt = "You are a tax preparation assistant. Generate a personalized tax document checklist for the " + year +
                       " tax year in Markdown format.\n\nTaxpayer profile:\n";
  prompt += "- Filing status: " + filingStatus + "\n";
  prompt += "- Primary taxpayer: " + textOf(data, "primaryFirstName") + " " + textOf(data, "primaryLastName") + "\n";
  prompt += isMarriedFilingStatus(filingStatus)
                ? "- Spouse: " + textOf(data, "spouseFirstName") + " " + textOf(data, "spouseLastName") + "\n"
                : "\n";
  prompt += "- Dependents: " + (dependents.empty() ? std::string("None") : joined(dependents, ", ")) + "\n";
  prompt += "- Income types: " + joined(listOf(data, "incomeTypes"), ", ") + "\n";
  prompt += "- States: " + joined(listOf(data, "states"), ", ") + "\n";
  prompt += "- Filing mode: " + textOf(data, "mode") + "\n";
  prompt +=
      "\nCreate a checklist with sections for each income type they have, plus standard deductions/credits they may qualify "
      "for. Use checkboxes (- [ ]) for each item. Include document name, what to look for, and where to find it.";
  return prompt;
}

std::string fallbackChecklist(const Json& data) {
  std::string text = "# " + textOf(data, "taxYear") + " Tax Checklist\n\n";
  text += "## Personal Information\n- [ ] Social Security cards for all family members\n- [ ] Photo ID\n\n";
  text += "## Income Documents\n";
  for (const std::string& type : listOf(data, "incomeTypes")) {
    if (type == "w2") text += "- [ ] W-2 from each employer\n";
    if (type == "self-employment")
      text += "- [ ] 1099-NEC or 1099-MISC from clients\n- [ ] Business income and expense records\n";
    if (type == "rental") text += "- [ ] Rental income records\n- [ ] Rental expense receipts\n";
    if (type == "investments") text += "- [ ] 1099-B (stock sales)\n- [ ] 1099-DIV (dividends)\n- [ ] 1099-INT (interest)\n";
    if (type == "retirement") text += "- [ ] 1099-R (retirement distributions)\n";
  }
  text +=
      "\n## Deductions\n- [ ] Mortgage interest statement (1098)\n- [ ] Property tax records\n- [ ] Charitable donation "
      "receipts\n";
  return text;
}

}  // namespace ombrel
