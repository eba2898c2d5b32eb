#pragma once
// The fill-in PDFs: the user's own copy in the workspace's data/forms folder when there is
// one, otherwise the copy compiled into the application.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/embedded.h"

namespace ombrel {

// The forms compiled into the application ("f1040.pdf", ...).
std::span<const EmbeddedFile> bundledForms();
std::optional<std::string_view> bundledForm(std::string_view fileName);

// <dataFolder>/forms/<fileName> (the workspace's data folder) when it exists and is not empty,
// else the bundled form; nothing when neither exists.
std::optional<std::string> loadFillInForm(const std::string& dataFolder, const std::string& fileName);

}  // namespace ombrel
