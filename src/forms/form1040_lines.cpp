#include "forms/form1040_lines.h"

#include "engine/computation_result.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <tuple>

#include "engine/computation_result.h"

namespace ombrel {

namespace {

bool isForm1040Line(const std::string& line) {
  static const std::regex kLine(R"(\d{1,2}[a-z]?(/\d{1,2}[a-z]?)?)");
  return std::regex_match(line, kLine);
}

// Supporting forms: the prefix of the identifier, the name of the form, the Form 1040 line fed.
struct SupportingForm {
  const char* prefix;
  const char* name;
  const char* feeds;
};

constexpr SupportingForm kSupportingForms[] = {
    {"B-5", "Schedule B, line 5", "3b"}, {"B-6", "Schedule B, line 6", "3b"}, {"B-", "Schedule B", "2b"},
    {"1099R-", "Form 1099-R", "4b/5b"},  {"A-", "Schedule A", "12"},          {"8582-", "Form 8582", "8"},
    {"C-", "Schedule C", "8"},           {"8829", "Form 8829", "8"},          {"E-", "Schedule E", "8"},
    {"K1-", "Schedule K-1", "8"},        {"D-", "Schedule D", "7"},           {"8949-", "Form 8949", "7"},
    {"4797-", "Form 4797", "7"},         {"SE-", "Schedule SE", "23"},        {"8995-", "Form 8995", "13"},
    {"8812-", "Schedule 8812", "19"},    {"5695", "Form 5695", "20"},         {"8962-", "Form 8962", "31"},
    {"1A-", "Schedule 1-A", "13b"},      {"8959-", "Form 8959", "23"},        {"8960-", "Form 8960", "23"},
    {"6251-", "Form 6251", "17"},        {"7206-", "Form 7206", "10"},        {"8889-", "Form 8889", "10"},
    {"4562-", "Form 4562", "8"},         {"2441-", "Form 2441", "20"},
};

const SupportingForm* supportingForm(const std::string& line) {
  for (const auto& form : kSupportingForms) {
    if (line.rfind(form.prefix, 0) == 0) return &form;
  }
  return nullptr;
}

// "10-HSA" → "10", "25b-1099B" → "25b": the Form 1040 line written before the hyphen.
std::string leadingForm1040Line(const std::string& line) {
  const auto hyphen = line.find('-');
  const std::string head = line.substr(0, hyphen);
  return hyphen != std::string::npos && isForm1040Line(head) ? head : "";
}

// Form order: the number, then the letter ("1a" < "1z" < "2a" < "10").
std::tuple<int, std::string> formOrder(const std::string& line) {
  std::size_t digits = 0;
  while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  return {digits ? std::stoi(line.substr(0, digits)) : 999, line.substr(digits)};
}

PresentedLine presented(const LineItem& item) {
  return PresentedLine{item.line, lineLocation(item.line), item.description, item.value, {}};
}

}  // namespace

std::string form1040LineFed(const std::string& line) {
  if (isForm1040Line(line)) return line;
  if (const SupportingForm* form = supportingForm(line)) return form->feeds;
  if (std::string head = leadingForm1040Line(line); !head.empty()) return head;
  return "";
}

std::string lineLocation(const std::string& line) {
  if (line == "4b/5b") return "Form 1040, lines 4b and 5b";
  if (isForm1040Line(line)) return "Form 1040, line " + line;
  if (const SupportingForm* form = supportingForm(line)) {
    std::string rest = line.substr(std::char_traits<char>::length(form->prefix));
    if (!rest.empty() && rest.front() == '-') rest.erase(0, 1);
    if (rest.empty() || rest == "total") return form->name;
    if (rest == "I" || rest == "II") return std::string(form->name) + ", Part " + rest;
    // A line number is shown; the computation's own tags ("dist", "carryforward") are not.
    const bool numbered = std::isdigit(static_cast<unsigned char>(rest.front()));
    return numbered ? std::string(form->name) + ", line " + rest : std::string(form->name);
  }
  if (std::string head = leadingForm1040Line(line); !head.empty()) return "Form 1040, part of line " + head;
  return "Line " + line;
}

std::vector<PresentedLine> presentForm1040Lines(const LineItems& items) {
  std::vector<PresentedLine> out;
  // Form 1040's own lines first, in the order computed (a line may appear twice, say line 12 as
  // the standard or the itemized deduction, and keeps both).
  std::map<std::string, std::size_t> mainIndex;
  for (const LineItem& item : items) {
    if (!isForm1040Line(item.line)) continue;
    mainIndex.emplace(item.line, out.size());
    out.push_back(presented(item));
  }
  for (const LineItem& item : items) {
    if (isForm1040Line(item.line)) continue;
    const std::string fed = form1040LineFed(item.line);
    if (const auto it = mainIndex.find(fed); it != mainIndex.end()) {
      // A schedule's line the computation lists twice (once with the schedule, once where it
      // enters the return) is shown once.
      auto& supporting = out[it->second].supporting;
      const bool shown = std::any_of(supporting.begin(), supporting.end(), [&](const PresentedLine& line) {
        return line.line == item.line && line.description == item.description && line.value == item.value;
      });
      if (!shown) supporting.push_back(presented(item));
      continue;
    }
    PresentedLine alone = presented(item);
    alone.line = item.line;
    out.push_back(std::move(alone));
  }
  std::stable_sort(out.begin(), out.end(), [](const PresentedLine& a, const PresentedLine& b) {
    const std::string fa = form1040LineFed(a.line);
    const std::string fb = form1040LineFed(b.line);
    return formOrder(fa.empty() ? a.line : fa) < formOrder(fb.empty() ? b.line : fb);
  });
  return out;
}

Json toJson(const PresentedLine& line) {
  Json supporting = Json::array();
  for (const PresentedLine& part : line.supporting) supporting.push_back(toJson(part));
  return Json{{"line", line.line},
              {"where", line.where},
              {"description", line.description},
              {"value", jsonAmount(line.value)},
              {"supporting", std::move(supporting)}};
}

}  // namespace ombrel
