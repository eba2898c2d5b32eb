// Any bytes as a document: parsing either refuses them with a reason or gives the library
// parser's value — the same types, key order and repeated keys — which prints, measures and
// parses back to itself. The quick reader, when it reads the bytes at all, gives that value too,
// and so does reading the year's rules straight from the text: the record JsonReader reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_parse.h"
#include "core/json_quick_parse.h"
#include "engine/describe_in_order.h"
#include "engine/tax_rules.h"
#include "engine/tax_rules_description.h"

namespace {

// The same value with the same types all the way down (unsigned and signed integers differ).
bool sameValue(const ombrel::Json& left, const ombrel::Json& right) {
  std::vector<std::pair<const ombrel::Json*, const ombrel::Json*>> pending{{&left, &right}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (a->type() != b->type() || a->size() != b->size()) return false;
    if (a->is_object()) {
      auto ia = a->items().begin();
      auto ib = b->items().begin();
      for (; ia != a->items().end(); ++ia, ++ib) {
        if (ia.key() != ib.key()) return false;
        pending.emplace_back(&ia.value(), &ib.value());
      }
    } else if (a->is_array()) {
      for (std::size_t i = 0; i < a->size(); ++i) pending.emplace_back(&(*a)[i], &(*b)[i]);
    } else if (*a != *b) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto quick = ombrel::quickParseJson(text, ombrel::kMaxJsonDepth);
  if (quick && !ombrel::Json::accept(text)) __builtin_trap();
  const auto parsed = ombrel::parseJson(text);
  if (const auto rules = ombrel::described::InOrderTextReader::read<ombrel::TaxRules>(text)) {
    const auto byTree = parsed ? ombrel::parseTaxRules(*parsed) : ombrel::Result<ombrel::TaxRules>::failure("");
    if (!byTree || ombrel::toJson(*byTree) != ombrel::toJson(*rules)) __builtin_trap();
  }
  if (!parsed) {
    if (parsed.error().empty()) __builtin_trap();
    // What the library's parser takes is refused only for its depth.
    if (ombrel::Json::accept(text) && parsed.error().find("levels deep") == std::string::npos) __builtin_trap();
    return 0;
  }
  // The value, key order and repeated keys included, is the library parser's.
  const ombrel::Json library = ombrel::Json::parse(text);
  if (!sameValue(library, *parsed)) __builtin_trap();
  if (ombrel::toDocumentText(library) != ombrel::toDocumentText(*parsed)) __builtin_trap();
  if (ombrel::jsonDepth(*parsed) > ombrel::kMaxJsonDepth) __builtin_trap();
  const auto again = ombrel::parseJson(ombrel::toDocumentText(*parsed));
  if (!again || *again != *parsed) __builtin_trap();
  return 0;
}
