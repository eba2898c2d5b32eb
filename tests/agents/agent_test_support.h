#pragma once
// Hand-built households for the review agent tests: an input and a computed return set up as
// records, so each rule can be driven to its threshold without running the whole computation.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agents/finding.h"
#include "engine/computation_input.h"
#include "engine/computation_result.h"

// Rule tables name only the fields a row needs; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ombrel::testing {

struct Household {
  TaxComputationInput input;
  TaxComputationResult result;
};

// A 2025 single filer with a valid SSN and nothing else; the result all zeros.
inline Household household() {
  Household h;
  h.input.taxYear = 2025;
  h.input.filingStatus = FilingStatus::Single;
  h.input.primary = Person{"Alex", "Rivera", "123-45-6789", "1985-04-02"};
  return h;
}

inline W2Entry w2(double wages, bool isSpouse = false) {
  W2Entry entry;
  entry.employer = "Acme";
  entry.wages = wages;
  entry.isSpouse = isSpouse;
  return entry;
}

inline ScheduleCBusiness business(std::string name, double grossReceipts, double totalExpenses) {
  ScheduleCBusiness b;
  b.name = std::move(name);
  b.grossReceipts = grossReceipts;
  b.totalExpenses = totalExpenses;
  b.netProfit = grossReceipts - totalExpenses;
  return b;
}

inline Dependent dependent(std::string firstName, std::string dateOfBirth, std::string ssn = "") {
  Dependent d;
  d.firstName = std::move(firstName);
  d.lastName = "Rivera";
  d.dateOfBirth = std::move(dateOfBirth);
  d.ssn = std::move(ssn);
  d.relationship = "child";
  return d;
}

inline CapitalGainTransaction sale(std::string description, double proceeds, double costBasis, bool shortTerm = false) {
  CapitalGainTransaction t;
  t.description = std::move(description);
  t.dateSold = "2025-06-01";
  t.proceeds = proceeds;
  t.costBasis = costBasis;
  t.isShortTerm = shortTerm;
  return t;
}

inline ScheduleCOutput scheduleCTotal(double totalNetProfit) {
  ScheduleCOutput out;
  out.totalNetProfit = totalNetProfit;
  return out;
}

inline ScheduleDOutput scheduleDNet(double net, double netLongTerm, double deductibleLoss = 0) {
  ScheduleDOutput out;
  out.netCapitalGainOrLoss = net;
  out.netLongTerm = netLongTerm;
  out.deductibleLoss = deductibleLoss;
  return out;
}

inline ScheduleEOutput scheduleETotal(double totalNetIncome) {
  ScheduleEOutput out;
  out.totalNetIncome = totalNetIncome;
  return out;
}

inline const Finding* findCode(const std::vector<Finding>& findings, const std::string& code) {
  for (const auto& finding : findings) {
    if (finding.code == code) return &finding;
  }
  return nullptr;
}

// One row of a rule table: a situation, the rule it concerns, and whether the rule fires.
// When it fires, the expected impact, severity and texts are checked where given.
struct RuleCase {
  std::string name;
  std::function<void(Household&)> setup;
  std::string code;
  bool fires = true;
  std::optional<double> impact;
  std::optional<Severity> severity;
  std::string title;           // exact, when not empty
  std::string description;     // exact, when not empty
  std::string recommendation;  // exact, when not empty
};

using AgentFn = std::vector<Finding> (*)(const TaxComputationInput&, const TaxComputationResult&);

inline void checkRules(AgentFn agent, const std::string& agentName, const std::vector<RuleCase>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name + " [" + row.code + "]");
    Household h = household();
    row.setup(h);
    const auto findings = agent(h.input, h.result);
    const Finding* finding = findCode(findings, row.code);
    ASSERT_EQ(finding != nullptr, row.fires);
    for (const auto& any : findings) {
      EXPECT_EQ(any.agent, agentName);
      EXPECT_FALSE(any.autoFixable);
      EXPECT_GE(any.confidence, 0.0);
      EXPECT_LE(any.confidence, 1.0);
      if (any.estimatedImpact) {
        EXPECT_EQ(any.estimatedImpact->dollars, any.impact);
      }
    }
    if (!finding) continue;
    if (row.impact) {
      EXPECT_NEAR(finding->impact, *row.impact, 1e-6);
    }
    if (row.severity) {
      EXPECT_EQ(severityName(finding->severity), std::string(severityName(*row.severity)));
    }
    if (!row.title.empty()) {
      EXPECT_EQ(finding->title, row.title);
    }
    if (!row.description.empty()) {
      EXPECT_EQ(finding->description, row.description);
    }
    if (!row.recommendation.empty()) {
      EXPECT_EQ(finding->recommendation, row.recommendation);
    }
  }
}

}  // namespace ombrel::testing
