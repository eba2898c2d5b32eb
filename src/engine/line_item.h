#pragma once
// One explained line of a computed form. Calculators return their lines in the order the
// form prints them; identifiers may repeat (one "C-31" per business, for example).

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/describe.h"

namespace ombrel {

struct LineItem {
  std::string line;         // as on the IRS form, prefixed by the form where needed: "1a", "C-31", "8812-13"
  std::string description;  // a sentence the taxpayer understands
  double value = 0;         // dollars
};

using LineItems = std::vector<LineItem>;

template <class V>
void describe(V& v, LineItem& r) {
  v.text("line", r.line);
  v.text("description", r.description);
  v.number("value", r.value);
}

inline Json toJson(const LineItem& item) {
  return described::JsonWriter::write(item);
}

inline Json toJson(const LineItems& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(toJson(item));
  return out;
}

}  // namespace ombrel
