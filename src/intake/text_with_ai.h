#pragma once
// Turning a document's text into values with the text model. The text is treated as untrusted:
// tax identifiers are masked before it leaves, it is cut to a fixed length, and it cannot close
// the fenced block that wraps it in the prompt.
//
// The model itself is handed in (the application passes its AI service; tests pass a fake), so
// this library never talks to a provider directly.

#include <functional>
#include <string>

#include "intake/extraction_result.h"

namespace ombrel {

struct ModelReply {
  int code = 1;  // 0: `text` is the reply; otherwise `text` is the error
  std::string text;
};
using TextModel = std::function<ModelReply(const std::string& prompt)>;

inline constexpr std::size_t kMaxPromptDocumentCharacters = 12'000;

// 123-45-6789 becomes XXX-XX-XXXX and 12-3456789 becomes XX-XXXXXXX, at word boundaries.
std::string maskTaxIdentifiers(const std::string& text);

// The document text as it goes into the prompt: masked, cut to 12,000 characters (with a line
// "[...truncated]" appended when cut), and every ``` spread out as "` ` `".
std::string promptDocumentText(const std::string& text);

struct ExtractionPrompt {
  std::string text;
  std::string sniffedType;  // "W-2", ... or "unknown"
  std::string mode;         // "money-fields" (a template exists) or "categorical"
};
ExtractionPrompt buildExtractionPrompt(const std::string& documentText);

// Reads the JSON object between the reply's first "{" and last "}". Without one, the result
// has confidence 0 and the first 500 characters of the reply as rawText.
ExtractionResult readModelReply(const std::string& reply, const std::string& sniffedType);

// Sniff, mask, prompt, ask, read. Never throws; a failed model step is a confidence-0 result.
ExtractionResult parseTextWithAI(const std::string& text, const TextModel& model);

}  // namespace ombrel
