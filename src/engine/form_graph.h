#pragma once
// The order in which the forms of a return are computed. Each form names the forms whose
// results it needs; the graph runs every form after its dependencies and hands it their
// results. The federal computation builds one graph per call and throws it away.

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/result.h"
#include "engine/computation_input.h"

namespace ombrel {

class FormGraph {
 public:
  // Results of a solve, by form name. A form sees only the results of its own dependencies.
  using Results = std::map<std::string, std::any>;
  using Compute = std::function<std::any(const TaxComputationInput& input, const Results& dependencies)>;

  struct Form {
    std::string name;
    std::vector<std::string> dependencies;
    Compute compute;
  };

  // Adds a form, or replaces the form of the same name (keeping its place in the order of
  // registration). `register` itself is a reserved word in C++.
  void registerForm(Form form);

  // The names in computing order: depth-first over the forms in registration order, each form
  // after all its dependencies. Fails with "Circular dependency detected: {name}" when a form
  // depends on itself through others, and with "Unknown form: {name}" for a dependency that was
  // never registered.
  Result<std::vector<std::string>> topologicalSort() const;
  // The same order.
  Result<std::vector<std::string>> getComputationOrder() const { return topologicalSort(); }

  // Runs every form in computing order and returns all results by name; fails as
  // topologicalSort does, before running anything.
  Result<Results> solve(const TaxComputationInput& input) const;

 private:
  std::vector<Form> m_forms;  // in registration order
};

}  // namespace ombrel
