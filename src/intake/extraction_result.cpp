#include "intake/extraction_result.h"

namespace ombrel {

Json toJson(const ExtractionResult& result) {
  Json out = Json::object();
  out["documentType"] = result.documentType;
  out["extractedData"] = result.extractedData;
  out["confidence"] = result.confidence;
  out["method"] = result.method;
  if (result.rawText) out["rawText"] = *result.rawText;
  return out;
}

ExtractionResult failedExtraction(std::string method, std::optional<std::string> rawText) {
  ExtractionResult result;
  result.method = std::move(method);
  result.rawText = std::move(rawText);
  return result;
}

std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (characters == count) return text.substr(0, i);
    ++characters;
  }
  return text;
}

}  // namespace ombrel
