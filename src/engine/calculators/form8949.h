#pragma once
// Form 8949: the split of sales into short-term (Part I) and long-term (Part II) by holding
// period, and the rows the form lists under its boxes.

#include <string>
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

// One sale as Form 8949 lists it. The box says the part and whether the broker reported the
// basis: A (short-term, basis reported to the IRS), B (short-term, basis not reported), D and E
// the same for long-term sales. Column (h) is (d) − (e) + (g).
struct Form8949Row {
  char box = 'A';
  std::string description;   // (a)
  std::string dateAcquired;  // (b) as entered: "YYYY-MM-DD", "VARIOUS" or empty
  std::string dateSold;      // (c)
  double proceeds = 0;       // (d)
  double costBasis = 0;      // (e), as the broker reported it
  std::string code;          // (f): the adjustment codes in alphabetical order ("W", "DW")
  double adjustment = 0;     // (g)
  double gain = 0;           // (h)

  bool isShortTerm() const { return box == 'A' || box == 'B' || box == 'C'; }
};

// The Schedule D line a box's totals go to: "1b", "2", "3" (boxes A to C), "8b", "9", "10"
// (D to F).
std::string_view scheduleDLineOfBox(char box);

// The rows of the sales entered from Form 8949 (short-term first) and of the broker's 1099-B
// transactions, in that order. A 1099-B row is short-term unless its term is "long" (ordinary
// sales are listed with the short-term ones); box 12 (`covered`) chooses between A and B, or D
// and E. A disallowed wash-sale loss is a positive adjustment with code W; accrued market
// discount, taxed as interest, a negative one with code D. A Form 8949 sale keeps its own code
// and adjustment, and `basisReportedToIRS` chooses its box. Pure.
std::vector<Form8949Row> form8949Rows(const std::vector<Form8949Sale>& sales,
                                      const std::vector<Form1099BTransaction>& brokerTransactions);

}  // namespace ombrel
