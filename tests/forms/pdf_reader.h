#pragma once
// Reads filled PDFs back for the tests: the AcroForm fields by qualified name, the widgets of
// each page by their own name, and the page text as poppler extracts it.

#include <map>
#include <string>
#include <vector>

namespace ombrel::testing {

struct FieldState {
  std::string value;  // /V as text; for a check box its appearance state ("/Off", "/2" ...)
  int flags = 0;
  bool isCheckbox = false;
  bool readOnly() const { return (flags & 1) != 0; }
  bool checked() const { return isCheckbox && !value.empty() && value != "/Off"; }
};

std::map<std::string, FieldState> readFormFields(const std::string& pdf);
// One map per page, from each widget's own /T ("f1_10[0]") to its state.
std::vector<std::map<std::string, FieldState>> readPageWidgets(const std::string& pdf);
int pageCount(const std::string& pdf);
// Each page's /Contents as written ("12 0 R", "[ 12 0 R 13 0 R ]"): pages drawn by the same
// stream objects share them.
std::vector<std::string> pageContents(const std::string& pdf);
// Root-level facts: whether the AcroForm still has an XFA layer, the Root a /Perms entry.
bool hasXfa(const std::string& pdf);
bool hasUsageRights(const std::string& pdf);
// The text poppler extracts from one page (0-based), appearance streams of widgets included.
std::string popplerPageText(const std::string& pdf, int page);

}  // namespace ombrel::testing
