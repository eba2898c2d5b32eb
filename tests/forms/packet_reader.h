#pragma once
// Reads a merged packet back form by form, as a reviewer holding the paper would: each form's
// fields by their names within the form ("Page2[0].f2_16[0]"), whichever name the merged file
// gave the form's root.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::testing {

struct PrintedForm {
  std::string key;  // "f1040", "f1040s1" ...; empty when the first page's title is not known
  int firstPage = 0;
  std::map<std::string, std::string> values;  // text value, or a check box's appearance state

  // The amount printed in a field; nothing when it is blank or not a number.
  std::optional<double> amount(const std::string& field) const;
  std::string text(const std::string& field) const;
};

// The forms in packet order. A form begins on a page whose fields belong to its Page1; its key
// comes from the title poppler reads at the top of that page.
std::vector<PrintedForm> readPacketForms(const std::string& pdf);

}  // namespace ombrel::testing
