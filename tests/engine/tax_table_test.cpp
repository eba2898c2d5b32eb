#include "engine/tax_table.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

const TaxRules& rules(int year) {
  return *rulesForYear(year).value();
}

// The Tax Table's rows: 0-5, 5-15, 15-25, 25-dollar rows to 3,000, 50-dollar rows to 100,000
// (Form 1040 instructions, 2025 Tax Table).
TEST(TaxTable, RowMidpointsAtEveryRowBoundary) {
  const struct {
    double amount;
    double midpoint;
  } cases[] = {
      {0, 2.5},       {4.99, 2.5},       {5, 10},        {14.99, 10},      {15, 20},
      {24.99, 20},    {25, 37.5},        {49.99, 37.5},  {50, 62.5},       {2'999.99, 2'987.5},
      {3'000, 3'025}, {3'049.99, 3'025}, {3'050, 3'075}, {44'250, 44'275}, {99'999.99, 99'975},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(taxTableRowMidpoint(c.amount), c.midpoint) << c.amount;
}

struct Case {
  const char* name;
  FilingStatus status;
  double taxableIncome;
  double tax;
};

TEST(TaxTable, WholeDollarTableBelow100000AndExactBracketsFrom100000) {
  const auto S = FilingStatus::Single;
  const Case cases[] = {
      {"no income", S, 0, 0},
      {"first row: 10 % of 2.50 rounds to 0", S, 4, 0},
      {"second row: 10 % of 10", S, 5, 1},
      {"third row: 10 % of 20", S, 20, 2},
      {"first 25-dollar row: 10 % of 37.50 = 3.75", S, 25, 4},
      // 1,192.50 + 12 % of (44,275 − 11,925) = 5,074.50: a half rounds up. Exact brackets on
      // 44,250 would give 5,071.50.
      {"a row whose midpoint tax ends in 50 cents", S, 44'250, 5'075},
      {"the last row below 100,000", S, 99'999, 16'909},
      {"100,000 itself takes the worksheet: exact", S, 100'000, 16'914},
      {"above 100,000 keeps cents", S, 100'000.5, 16'914.11},
      // mfj row 23,850-23,900 straddles the 10 % bracket's top: 2,385 + 12 % of 25.
      {"a row past a bracket boundary", FilingStatus::Mfj, 23'850, 2'388},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(taxFromTableOrBrackets(c.taxableIncome, c.status, rules(2025)), c.tax) << c.name;
  }
}

TEST(TaxTable, UniformRowsForAStateTable) {
  const std::vector<TaxBracket> brackets = rules(2025).southCarolina->brackets;
  EXPECT_DOUBLE_EQ(tableTaxWithUniformRows(3'560, brackets, 50), 0);  // 3 % of 15 = 0.45
  EXPECT_DOUBLE_EQ(tableTaxWithUniformRows(3'600, brackets, 50), 2);  // 3 % of 65 = 1.95
  EXPECT_DOUBLE_EQ(tableTaxWithUniformRows(100'000, brackets, 50), 5'358.30);
}

}  // namespace
}  // namespace ombrel
