#include "engine/form_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrel {
namespace {

FormGraph::Form form(std::string name, std::vector<std::string> dependencies) {
  return {std::move(name), std::move(dependencies),
          [](const TaxComputationInput&, const FormGraph::Results&) { return std::any(0); }};
}

TEST(FormGraph, OrdersEachFormAfterItsDependenciesInRegistrationOrder) {
  FormGraph graph;
  graph.registerForm(form("Form8959", {"ScheduleSE"}));
  graph.registerForm(form("ScheduleSE", {"ScheduleC", "K1"}));
  graph.registerForm(form("ScheduleC", {}));
  graph.registerForm(form("K1", {}));
  graph.registerForm(form("ScheduleE", {}));
  const auto order = graph.topologicalSort();
  ASSERT_TRUE(order) << order.error();
  EXPECT_EQ(*order, (std::vector<std::string>{"ScheduleC", "K1", "ScheduleSE", "Form8959", "ScheduleE"}));
  EXPECT_EQ(*graph.getComputationOrder(), *order);
}

TEST(FormGraph, ReportsCyclesAndUnknownForms) {
  struct Row {
    const char* situation;
    std::vector<FormGraph::Form> forms;
    const char* error;
  };
  const std::vector<Row> rows = {
      {"a form that needs itself", {form("A", {"A"})}, "Circular dependency detected: A"},
      {"a cycle through two others", {form("A", {"B"}), form("B", {"C"}), form("C", {"A"})}, "Circular dependency detected: A"},
      {"a dependency never registered", {form("A", {"B"}), form("B", {"Missing"})}, "Unknown form: Missing"},
  };
  for (const Row& row : rows) {
    FormGraph graph;
    for (const auto& f : row.forms) graph.registerForm(f);
    const auto order = graph.topologicalSort();
    ASSERT_FALSE(order) << row.situation;
    EXPECT_EQ(order.error(), row.error) << row.situation;
    const auto solved = graph.solve(TaxComputationInput{});
    ASSERT_FALSE(solved) << row.situation;
    EXPECT_EQ(solved.error(), row.error) << row.situation;
  }
}

TEST(FormGraph, SolveHandsEachFormTheInputAndItsDependenciesResults) {
  FormGraph graph;
  graph.registerForm({"Wages", {}, [](const TaxComputationInput& input, const FormGraph::Results& deps) {
                        EXPECT_TRUE(deps.empty());
                        double total = 0;
                        for (const W2Entry& w2 : input.w2s) total += w2.wages;
                        return std::any(total);
                      }});
  graph.registerForm({"Doubled", {"Wages"}, [](const TaxComputationInput&, const FormGraph::Results& deps) {
                        EXPECT_EQ(deps.size(), 1u);
                        return std::any(2 * std::any_cast<double>(deps.at("Wages")));
                      }});
  // A later registration under the same name replaces the form.
  graph.registerForm({"Wages", {}, [](const TaxComputationInput&, const FormGraph::Results&) { return std::any(100.0); }});

  TaxComputationInput input;
  input.w2s.emplace_back().wages = 40;
  const auto solved = graph.solve(input);
  ASSERT_TRUE(solved) << solved.error();
  EXPECT_EQ(std::any_cast<double>(solved->at("Wages")), 100.0);
  EXPECT_EQ(std::any_cast<double>(solved->at("Doubled")), 200.0);
  EXPECT_EQ(*graph.topologicalSort(), (std::vector<std::string>{"Wages", "Doubled"}));
}

}  // namespace
}  // namespace ombrel
