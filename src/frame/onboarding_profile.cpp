#include "frame/onboarding_profile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <random>

#include "core/app_log.h"
#include "core/text.h"

namespace ombrel {

namespace {

std::string textOf(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

Json listOf(const Json& data, const char* key) {
  const auto it = data.find(key);
  return it != data.end() && it->is_array() ? *it : Json::array();
}

Json person(const Json& data, const char* first, const char* last) {
  Json value = Json::object();
  value["firstName"] = trim(textOf(data, first));
  value["lastName"] = trim(textOf(data, last));
  return value;
}

bool blank(const Json& data, const char* key) {
  return trim(textOf(data, key)).empty();
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string newUuid() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    const auto word = random();
    for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  std::string text;
  char hex[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    text += hex;
  }
  return text;
}

bool isFilingStatus(const std::string& value) {
  return value == "single" || value == "mfj" || value == "mfs" || value == "hoh";
}

}  // namespace

bool isMarriedFilingStatus(const std::string& filingStatus) {
  return filingStatus == "mfj" || filingStatus == "mfs";
}

Json taxpayerDocumentFrom(const OnboardingData& data) {
  const std::string filingStatus = textOf(data, "filingStatus");
  Json document = Json::object();
  const auto year = data.find("taxYear");
  document["taxYear"] = year != data.end() && year->is_string() ? Json(std::atoi(year->get<std::string>().c_str()))
                        : year != data.end()                    ? *year
                                                                : Json(nullptr);
  document["filingStatus"] = filingStatus;
  document["primary"] = person(data, "primaryFirstName", "primaryLastName");
  document["spouse"] = isMarriedFilingStatus(filingStatus) ? person(data, "spouseFirstName", "spouseLastName") : Json(nullptr);
  document["dependents"] = listOf(data, "dependents");
  document["incomeTypes"] = listOf(data, "incomeTypes");
  document["states"] = listOf(data, "states");
  document["mode"] = textOf(data, "mode");
  document["workingDirectory"] = trim(textOf(data, "workingDirectory"));
  return document;
}

std::string profileIncompleteReason(const OnboardingData& data) {
  if (blank(data, "primaryFirstName") || blank(data, "primaryLastName"))
    return "Enter the primary taxpayer's first and last name.";
  const std::string filingStatus = textOf(data, "filingStatus");
  if (!isFilingStatus(filingStatus)) return "Choose a filing status.";
  if (isMarriedFilingStatus(filingStatus) && (blank(data, "spouseFirstName") || blank(data, "spouseLastName")))
    return "Enter the spouse's first and last name.";
  if (listOf(data, "incomeTypes").empty()) return "Choose at least one income type.";
  if (listOf(data, "states").empty()) return "Choose at least one state.";
  return "";
}

ExtractionFill fillFromExtraction(const OnboardingData& data, const Json& result) {
  ExtractionFill fill{"done", data};
  const auto found = result.find("extractedData");
  const Json extracted = found != result.end() && found->is_object() ? *found : Json::object();
  const auto confidence = result.find("confidence");
  const bool nothingRecognised = (confidence == result.end() || !confidence->is_number() || confidence->get<double>() == 0) &&
                                 !extracted.contains("filingStatus");
  if (nothingRecognised) {
    const std::string raw = textOf(result, "rawText");
    const std::string lower = lowerCase(raw);
    if (lower.find("password") != std::string::npos || lower.find("encrypted") != std::string::npos ||
        lower.find("decrypt") != std::string::npos) {
      fill.status = "needs-password";
    } else if (raw.size() > 100) {
      appLog::info("extraction", "Text extracted but AI parsing failed. Raw text length:", Json(raw.size()));
    } else {
      fill.status = "failed";
    }
    return fill;
  }

  Json& out = fill.data;
  const std::string status = textOf(extracted, "filingStatus");
  if (isFilingStatus(status) && textOf(out, "filingStatus") == "single") out["filingStatus"] = status;
  for (const char* key : {"primaryFirstName", "primaryLastName", "spouseFirstName", "spouseLastName"}) {
    if (extracted.contains(key) && !extracted[key].is_null() && textOf(out, key).empty()) out[key] = textOf(extracted, key);
  }
  if (extracted.contains("dependents") && extracted["dependents"].is_array() && listOf(out, "dependents").empty()) {
    Json dependents = Json::array();
    for (const Json& entry : extracted["dependents"]) {
      const Json source = entry.is_object() ? entry : Json::object();
      dependents.push_back(Json{{"id", newUuid()},
                                {"name", textOf(source, "name")},
                                {"ssn", ""},
                                {"dob", ""},
                                {"relationship", textOf(source, "relationship")}});
    }
    out["dependents"] = dependents;
  }
  for (const char* key : {"incomeTypes", "states"}) {
    if (extracted.contains(key) && extracted[key].is_array() && listOf(out, key).empty()) out[key] = extracted[key];
  }
  out["aiExtractedProfile"] = extracted.dump();
  return fill;
}

std::string statusForExtractionError(const std::string& error) {
  const std::string lower = lowerCase(error);
  return lower.find("password") != std::string::npos || lower.find("encrypted") != std::string::npos ? "needs-password"
                                                                                                     : "failed";
}

}  // namespace ombrel
