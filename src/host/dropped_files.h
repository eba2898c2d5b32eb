#pragma once
// Files a person drops on the window. The page has a dropped file's name and bytes but not its
// path, so the bytes are kept in a private folder and read from there as a picked file would be.

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ombrel {

// The largest dropped file kept: what a document read accepts.
inline constexpr std::size_t kMaxDroppedFileBytes = 64u << 20;

// Keeps `bytes` under `folder` (created private when missing) as a new private file named
// after the last part of `name`, a " (2)"-style number added when that name is taken, and
// returns its path. Refused: a name whose extension (any case) is not one of `extensions`
// ("Only PDF, Markdown and text files can be read: notes.docx", in the words of `kinds`), and
// more than kMaxDroppedFileBytes.
Result<std::string> keepDroppedFile(const std::string& folder, const std::string& name, std::string_view bytes,
                                    std::initializer_list<std::string_view> extensions, std::string_view kinds);

}  // namespace ombrel
