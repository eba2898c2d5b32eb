#include "engine/form_graph.h"

#include <algorithm>
#include <unordered_map>

namespace ombrel {

void FormGraph::registerForm(Form form) {
  const auto existing =
      std::find_if(m_forms.begin(), m_forms.end(), [&](const Form& registered) { return registered.name == form.name; });
  if (existing != m_forms.end()) {
    *existing = std::move(form);
  } else {
    m_forms.push_back(std::move(form));
  }
}

Result<std::vector<std::string>> FormGraph::topologicalSort() const {
  enum class Mark { Visiting, Done };
  std::unordered_map<std::string, const Form*> byName;
  for (const Form& form : m_forms) byName.emplace(form.name, &form);

  std::unordered_map<std::string, Mark> marks;
  std::vector<std::string> order;
  std::string error;

  // Recursion depth is the length of the longest dependency chain: a handful of forms.
  std::function<bool(const std::string&)> visit = [&](const std::string& name) {
    const auto mark = marks.find(name);
    if (mark != marks.end()) {
      if (mark->second == Mark::Done) return true;
      error = "Circular dependency detected: " + name;
      return false;
    }
    const auto form = byName.find(name);
    if (form == byName.end()) {
      error = "Unknown form: " + name;
      return false;
    }
    marks[name] = Mark::Visiting;
    for (const std::string& dependency : form->second->dependencies) {
      if (!visit(dependency)) return false;
    }
    marks[name] = Mark::Done;
    order.push_back(name);
    return true;
  };

  for (const Form& form : m_forms) {
    if (!visit(form.name)) return Result<std::vector<std::string>>::failure(error);
  }
  return Result<std::vector<std::string>>::success(std::move(order));
}

Result<FormGraph::Results> FormGraph::solve(const TaxComputationInput& input) const {
  const auto order = topologicalSort();
  if (!order) return Result<Results>::failure(order.error());

  Results results;
  for (const std::string& name : *order) {
    const Form& form = *std::find_if(m_forms.begin(), m_forms.end(), [&](const Form& f) { return f.name == name; });
    Results dependencies;
    for (const std::string& dependency : form.dependencies) dependencies.emplace(dependency, results.at(dependency));
    results.emplace(name, form.compute ? form.compute(input, dependencies) : std::any());
  }
  return Result<Results>::success(std::move(results));
}

}  // namespace ombrel
