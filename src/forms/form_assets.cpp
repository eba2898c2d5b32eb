#include "forms/form_assets.h"

#include "core/atomic_file.h"

OMBREL_DECLARE_EMBEDDED(forms_pdfs);

namespace ombrel {

std::span<const EmbeddedFile> bundledForms() {
  return OMBREL_EMBEDDED(forms_pdfs);
}

std::optional<std::string_view> bundledForm(std::string_view fileName) {
  return findEmbedded(bundledForms(), fileName);
}

std::optional<std::string> loadFillInForm(const std::string& dataFolder, const std::string& fileName) {
  // The name comes from the packet table, never from the user, so it cannot leave the folder.
  if (auto own = readWholeFile(dataFolder + "/forms/" + fileName); own && !own->empty()) return own;
  if (auto bundled = bundledForm(fileName); bundled && !bundled->empty()) return std::string(*bundled);
  return std::nullopt;
}

}  // namespace ombrel
