#pragma once
// Form 8949: the split of sales into short-term (Part I) and long-term (Part II) by holding
// period.

#include <string_view>
#include <vector>

#include "engine/computation_input.h"

namespace ombrel {

struct Form8949Split {
  std::vector<Form8949Sale> shortTerm;
  std::vector<Form8949Sale> longTerm;
};

// Held more than one year: sold after the same calendar day one year after acquisition (an
// acquisition on February 29 reaches that day on March 1). An acquisition date of "VARIOUS"
// (any letter case) is long-term. Dates are "YYYY-MM-DD"; a date that cannot be read gives no
// proof of a long holding, so the sale is short-term.
bool isLongTermHolding(std::string_view dateAcquired, std::string_view dateSold);

// Pure. Keeps the order of the sales within each part.
Form8949Split splitForm8949Sales(const std::vector<Form8949Sale>& sales);

}  // namespace ombrel
