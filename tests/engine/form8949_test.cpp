#include "engine/calculators/form8949.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

TEST(Form8949, HoldingPeriod) {
  const struct {
    const char* name;
    const char* acquired;
    const char* sold;
    bool longTerm;
  } cases[] = {
      {"sold on the anniversary is short-term", "2024-03-15", "2025-03-15", false},
      {"sold the day after the anniversary is long-term", "2024-03-15", "2025-03-16", true},
      {"held a few months", "2025-01-10", "2025-06-30", false},
      {"held several years", "2019-07-01", "2025-02-01", true},
      {"VARIOUS is long-term", "VARIOUS", "2025-01-02", true},
      {"Various in any case is long-term", "Various", "2025-01-02", true},
      // February 29 reaches its anniversary on March 1 of the next year.
      {"leap day acquisition sold on March 1", "2024-02-29", "2025-03-01", false},
      {"leap day acquisition sold on March 2", "2024-02-29", "2025-03-02", true},
      {"leap day acquisition sold on February 28", "2024-02-29", "2025-02-28", false},
      {"an unreadable acquisition date proves no long holding", "last spring", "2025-06-01", false},
      {"an impossible date", "2023-02-30", "2025-06-01", false},
      {"an empty sale date", "2020-01-01", "", false},
      {"a time after the date is ignored", "2023-01-01T10:00:00", "2025-06-01", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isLongTermHolding(c.acquired, c.sold), c.longTerm) << c.name;
}

TEST(Form8949, SplitKeepsOrder) {
  const auto sale = [](const char* description, const char* acquired, const char* sold) {
    Form8949Sale s;
    s.description = description;
    s.dateAcquired = acquired;
    s.dateSold = sold;
    return s;
  };
  const Form8949Split split = splitForm8949Sales({sale("A", "2024-03-15", "2025-03-15"), sale("B", "VARIOUS", "2025-05-01"),
                                                  sale("C", "2025-01-02", "2025-02-02"), sale("D", "2020-01-01", "2025-01-01")});
  ASSERT_EQ(split.shortTerm.size(), 2u);
  ASSERT_EQ(split.longTerm.size(), 2u);
  EXPECT_EQ(split.shortTerm[0].description, "A");
  EXPECT_EQ(split.shortTerm[1].description, "C");
  EXPECT_EQ(split.longTerm[0].description, "B");
  EXPECT_EQ(split.longTerm[1].description, "D");
  EXPECT_TRUE(splitForm8949Sales({}).shortTerm.empty());
}

}  // namespace
}  // namespace ombrel
