#pragma once
// One explained line of a computed form. Calculators return their lines in the order the
// form prints them; identifiers may repeat (one "C-31" per business, for example).

#include <string>
#include <vector>

#include "core/json.h"

namespace ombrel {

struct LineItem {
  std::string line;         // as on the IRS form, prefixed by the form where needed: "1a", "C-31", "8812-13"
  std::string description;  // a sentence the taxpayer understands
  double value = 0;         // dollars
};

using LineItems = std::vector<LineItem>;

inline Json toJson(const LineItem& item) {
  Json out = Json::object();
  out["line"] = item.line;
  out["description"] = item.description;
  out["value"] = item.value;
  return out;
}

inline Json toJson(const LineItems& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(toJson(item));
  return out;
}

}  // namespace ombrel
