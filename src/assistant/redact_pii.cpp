#include "assistant/redact_pii.h"

#include <algorithm>
#include <cctype>

#include "core/json_parse.h"
#include "core/regex.h"

namespace ombrel {

namespace {

constexpr const char* kSsnPrefix = "XXX-XX-";
constexpr const char* kShortIdentifierMask = "XXX-XX-XXXX";
constexpr const char* kDateOfBirthMask = "XXXX-XX-XX";
constexpr const char* kAccountMask = "XXXXXXXXX";

enum class KeyRule { None, Identifier, DateOfBirth, Account };

std::string lowerCased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The words of a key as a person reads them: "spouseSSN" is spouse + ssn, "ssn_last4" is
// ssn + last + 4, "SSNLast4" is ssn + last + 4.
std::vector<std::string> keyWords(std::string_view key) {
  std::vector<std::string> words;
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) words.push_back(lowerCased(word));
    word.clear();
  };
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    if (!isUpper(c) && !isLower(c) && !isDigit(c)) {
      flush();
      continue;
    }
    if (!word.empty()) {
      const char previous = word.back();
      const bool nextIsLower = i + 1 < key.size() && isLower(key[i + 1]);
      if ((isUpper(c) && (isLower(previous) || isDigit(previous))) ||  // camel hump
          (isUpper(c) && isUpper(previous) && nextIsLower) ||          // end of an acronym
          (isDigit(c) != isDigit(previous))) {                         // letters to digits
        flush();
      }
    }
    word.push_back(c);
  }
  flush();
  return words;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A social security or taxpayer identification number is recognised by "ssn" inside one word of
// the key ("spouseSSN", "primaryssn", "ssn_last4"), by "tin" or "itin" as a word or at a word's
// end ("recipientTIN", "payertin"), by "taxpayerid" and by "socialsecurity" naming the number
// itself. Words matter: "businessName" holds "ssn" and "destination" holds "tin" across or
// inside words that mean something else, and masking those would blank a business name or a
// trip in a prompt or an export. "socialSecurityWages", "socialSecurityTaxWithheld" and
// "socialSecurityBenefits" are amounts on a W-2 or an SSA-1099, not the number, and stay.
bool isIdentifierKey(std::string_view key, const std::string& joined) {
  for (const auto& word : keyWords(key)) {
    if (word.find("ssn") != std::string::npos) return true;
    if (endsWith(word, "tin") || endsWith(word, "tins")) return true;
  }
  if (joined.find("taxpayerid") != std::string::npos) return true;
  const auto social = joined.find("socialsecurity");
  if (social != std::string::npos) {
    const std::string_view rest = std::string_view(joined).substr(social + 14);
    return rest.empty() || rest.starts_with("number") || rest.starts_with("num") || rest.starts_with("no") ||
           rest.starts_with("id");
  }
  return false;
}

// A date of birth: "birth" anywhere ("birthday", "dateOfBirth", "birthDate"), "born" as a word,
// "dob" at either end ("dob", "primaryDOB", "dobSpouse").
bool isDateOfBirthKey(std::string_view key, const std::string& joined) {
  if (joined.find("birth") != std::string::npos) return true;
  if (joined.starts_with("dob") || endsWith(joined, "dob")) return true;
  for (const auto& word : keyWords(key))
    if (word == "born" || word == "dob") return true;
  return false;
}

KeyRule keyRuleFor(std::string_view key) {
  // The key lower-cased with separators dropped: "Social Security Number" and
  // "social_security_number" read as "socialsecuritynumber".
  std::string joined;
  for (const char c : key)
    if (isUpper(c) || isLower(c) || isDigit(c)) joined.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (isIdentifierKey(key, joined)) return KeyRule::Identifier;
  if (isDateOfBirthKey(key, joined)) return KeyRule::DateOfBirth;
  const auto contains = [&](std::string_view part) { return joined.find(part) != std::string::npos; };
  if (contains("routing") || contains("accountnumber") || contains("bankaccount")) return KeyRule::Account;
  return KeyRule::None;
}

std::string identifierMask(std::string_view value) {
  std::string digits;
  for (const char c : value) {
    if (isDigit(c)) digits.push_back(c);
  }
  if (digits.size() < 4) return kShortIdentifierMask;
  return kSsnPrefix + digits.substr(digits.size() - 4);
}

std::string maskFor(KeyRule rule, std::string_view value) {
  switch (rule) {
    case KeyRule::Identifier:
      return identifierMask(value);
    case KeyRule::DateOfBirth:
      return kDateOfBirthMask;
    case KeyRule::Account:
      return kAccountMask;
    case KeyRule::None:
      break;
  }
  return std::string(value);
}

struct TextRules {
  Regex dateOfBirth = Regex::fromLiteral(
      R"re(\b((?:date\s+of\s+birth|birth\s?date|d\.?o\.?b\.?)\s*[:=-]?\s*)\d{1,4}[-/]\d{1,2}[-/]\d{1,4})re", true);
  Regex account = Regex::fromLiteral(R"re(\b((?:bank\s+)?account|routing)(\s*(?:number|no\.?|#)?\s*[:=]\s*)\d{4,17}\b)re", true);
  Regex quotedPair = Regex::fromLiteral(R"re(("([A-Za-z0-9_]+)"\s*:\s*")([^"\\]*)("))re");
  Regex hyphenated = Regex::fromLiteral(R"re(\b\d{3}-\d{2}-(\d{4})\b)re");
  Regex spaced = Regex::fromLiteral(R"re(\b\d{3} \d{2} (\d{4})\b)re");
  Regex nineDigits = Regex::fromLiteral(R"re(\b\d{5}(\d{4})\b)re");
};

const TextRules& textRules() {
  static const TextRules rules;
  return rules;
}

std::string lastFourMask(const Regex::Match& match) {
  return kSsnPrefix + std::string(match.group(1));
}

}  // namespace

std::string redactPii(std::string_view text) {
  const TextRules& rules = textRules();
  std::string out =
      rules.dateOfBirth.replaceAll(text, [](const Regex::Match& m) { return std::string(m.group(1)) + kDateOfBirthMask; });
  out = rules.account.replaceAll(
      out, [](const Regex::Match& m) { return std::string(m.group(1)) + std::string(m.group(2)) + kAccountMask; });
  out = rules.quotedPair.replaceAll(out, [](const Regex::Match& m) {
    const KeyRule rule = keyRuleFor(m.group(2));
    if (rule == KeyRule::None || m.group(3).empty()) return std::string(m.group(0));
    return std::string(m.group(1)) + maskFor(rule, m.group(3)) + std::string(m.group(4));
  });
  out = rules.hyphenated.replaceAll(out, lastFourMask);
  out = rules.spaced.replaceAll(out, lastFourMask);
  return rules.nineDigits.replaceAll(out, lastFourMask);
}

std::vector<std::string> redactPii(const std::vector<std::string>& texts) {
  std::vector<std::string> masked;
  masked.reserve(texts.size());
  for (const auto& text : texts) masked.push_back(redactPii(std::string_view(text)));
  return masked;
}

namespace {

// Values nested deeper than any document may be (parsing refuses them) are not walked: the
// recursion stays bounded whatever a caller built in memory.
constexpr const char* kTooDeepMask = "[nested too deep to show]";

Json redactPiiAt(const Json& value, int depth) {
  if (value.is_string()) return redactPii(std::string_view(value.get_ref<const std::string&>()));
  if (value.is_structured() && depth >= kMaxJsonDepth) return kTooDeepMask;
  if (value.is_array()) {
    Json masked = Json::array();
    for (const auto& element : value) masked.push_back(redactPiiAt(element, depth + 1));
    return masked;
  }
  if (!value.is_object()) return value;
  Json masked = Json::object();
  for (const auto& [key, field] : value.items()) {
    if (field.is_null() || (field.is_string() && field.get_ref<const std::string&>().empty())) {
      masked[key] = field;
      continue;
    }
    const KeyRule rule = keyRuleFor(key);
    if (rule == KeyRule::None) {
      masked[key] = redactPiiAt(field, depth + 1);
    } else if (field.is_string()) {
      masked[key] = maskFor(rule, field.get_ref<const std::string&>());
    } else {
      // A number or a nested value under a sensitive key is masked by its text form.
      masked[key] = maskFor(rule, jsonDepth(field) > kMaxJsonDepth ? std::string() : toCompactText(field));
    }
  }
  return masked;
}

}  // namespace

Json redactPii(const Json& value) {
  return redactPiiAt(value, 0);
}

}  // namespace ombrel
