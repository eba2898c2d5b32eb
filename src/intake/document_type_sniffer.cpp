#include "intake/document_type_sniffer.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/regex.h"

namespace ombrel {
namespace {

struct SniffRule {
  Regex test;
  const char* type;
};

// Patterns run on the lower-cased text; "." never crosses a line break.
const std::vector<SniffRule>& sniffRules() {
  static const std::vector<SniffRule> rules = [] {
    const std::vector<std::pair<const char*, const char*>> table = {
        {R"(\bw-?2g\b|gambling winnings)", "W-2G"},
        {R"(\bw-?2\b|wage and tax statement|box\s*1.*wages)", "W-2"},
        {R"(ssa-?1099|social security benefit statement)", "SSA-1099"},
        {R"(1099-?int|interest income)", "1099-INT"},
        {R"(1099-?div|dividends and distributions)", "1099-DIV"},
        {R"(1099-?b\b|proceeds from broker)", "1099-B"},
        {R"(1099-?r\b|distributions from pensions)", "1099-R"},
        {R"(1099-?nec|nonemployee compensation)", "1099-NEC"},
        {R"(1099-?misc|miscellaneous information)", "1099-MISC"},
        {R"(1099-?k\b|payment card and third party)", "1099-K"},
        {R"(1098-?e\b|student loan interest)", "1098-E"},
        {R"(1098-?t\b|tuition statement)", "1098-T"},
        {R"(1095-?a\b|health insurance marketplace)", "1095-A"},
        {R"(1098\b|mortgage interest statement)", "1098"},
        {R"(5498-?sa\b|hsa.*contributions)", "5498-SA"},
        {R"(5498\b|ira contribution information)", "5498"},
        {R"(schedule k-?1|(partner|shareholder|beneficiary)'?s share)", "K-1"},
    };
    std::vector<SniffRule> built;
    for (const auto& [pattern, type] : table) built.push_back({Regex::fromLiteral(pattern), type});
    return built;
  }();
  return rules;
}

}  // namespace

std::string sniffDocumentType(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const SniffRule& rule : sniffRules()) {
    if (rule.test.search(lower)) return rule.type;
  }
  return "unknown";
}

}  // namespace ombrel
