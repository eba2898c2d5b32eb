#include "engine/tax_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core/embedded.h"
#include "core/json_parse.h"
#include "core/money.h"
#include "engine/describe_in_order.h"
#include "engine/json_check.h"
#include "engine/tax_rules_description.h"

OMBREL_DECLARE_EMBEDDED(engine_rules);

namespace ombrel {

namespace {

// The raw rules files by year, taken from the embedded file names "tax-rules-YYYY.json".
const std::map<int, std::string_view>& rawRulesFiles() {
  static const std::map<int, std::string_view> files = [] {
    std::map<int, std::string_view> out;
    constexpr std::string_view prefix = "tax-rules-";
    constexpr std::string_view suffix = ".json";
    for (const auto& file : OMBREL_EMBEDDED(engine_rules)) {
      std::string_view name = file.name;
      if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
      if (name.size() != prefix.size() + 4 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) continue;
      const std::string_view digits = name.substr(prefix.size(), 4);
      int year = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), year);
      if (ec != std::errc() || end != digits.data() + digits.size()) continue;
      out.emplace(year, file.data);
    }
    return out;
  }();
  return files;
}

struct RulesCache {
  std::mutex mutex;
  std::map<int, std::unique_ptr<const TaxRules>> records;
};

RulesCache& rulesCache() {
  static RulesCache cache;
  return cache;
}

std::string supportedYearsText() {
  std::string text;
  for (const int year : supportedTaxYears()) text += (text.empty() ? "" : ", ") + std::to_string(year);
  return text;
}

}  // namespace

const char* filingStatusName(FilingStatus status) {
  switch (status) {
    case FilingStatus::Single:
      return "single";
    case FilingStatus::Mfj:
      return "mfj";
    case FilingStatus::Mfs:
      return "mfs";
    case FilingStatus::Hoh:
      return "hoh";
  }
  return "single";
}

std::optional<FilingStatus> parseFilingStatus(std::string_view text) {
  if (text == "single") return FilingStatus::Single;
  if (text == "mfj") return FilingStatus::Mfj;
  if (text == "mfs") return FilingStatus::Mfs;
  if (text == "hoh") return FilingStatus::Hoh;
  return std::nullopt;
}

double ByStatus::forStatus(FilingStatus status) const {
  switch (status) {
    case FilingStatus::Mfj:
      return mfj;
    case FilingStatus::Mfs:
      return mfs;
    case FilingStatus::Hoh:
      return hoh;
    case FilingStatus::Single:
      break;
  }
  return single;
}

double BySingleMfjMfs::forStatus(FilingStatus status) const {
  if (status == FilingStatus::Mfj) return mfj;
  if (status == FilingStatus::Mfs) return mfs;
  return single;
}

double BySingleMarried::forStatus(FilingStatus status) const {
  return status == FilingStatus::Mfj || status == FilingStatus::Mfs ? married : single;
}

double BySingleMfj::forStatus(FilingStatus status) const {
  return status == FilingStatus::Mfj ? mfj : single;
}

const std::vector<TaxBracket>& FederalBrackets::forStatus(FilingStatus status) const {
  switch (status) {
    case FilingStatus::Mfj:
      return mfj;
    case FilingStatus::Mfs:
      return mfs;
    case FilingStatus::Hoh:
      return hoh;
    case FilingStatus::Single:
      break;
  }
  return single;
}

double StandardDeduction::forStatus(FilingStatus status) const {
  return ByStatus{single, mfj, mfs, hoh}.forStatus(status);
}

const CapitalGainBands& CapitalGains::forStatus(FilingStatus status) const {
  switch (status) {
    case FilingStatus::Mfj:
      return mfj;
    case FilingStatus::Mfs:
      return mfs;
    case FilingStatus::Hoh:
      return hoh;
    case FilingStatus::Single:
      break;
  }
  return single;
}

const QbiLimit& QbiLimitation::forStatus(FilingStatus status) const {
  switch (status) {
    case FilingStatus::Mfj:
      return mfj;
    case FilingStatus::Mfs:
      return mfs;
    case FilingStatus::Hoh:
      return hoh;
    case FilingStatus::Single:
      break;
  }
  return single;
}

Result<TaxRules> parseTaxRules(const Json& document) {
  try {
    TaxRules rules;
    described::JsonReader reader(document, "");
    describe(reader, rules);
    return Result<TaxRules>::success(std::move(rules));
  } catch (const check::CheckFailure& failure) {
    return Result<TaxRules>::failure(failure.message);
  }
}

Json toJson(const TaxRules& rules) {
  return described::JsonWriter::write(rules);
}

std::vector<int> supportedTaxYears() {
  std::vector<int> years;
  for (const auto& [year, raw] : rawRulesFiles()) years.push_back(year);
  return years;
}

Result<const TaxRules*> rulesForYear(int year) {
  auto& cache = rulesCache();
  std::lock_guard lock(cache.mutex);
  if (const auto it = cache.records.find(year); it != cache.records.end()) {
    return Result<const TaxRules*>::success(it->second.get());
  }
  const auto& files = rawRulesFiles();
  const auto raw = files.find(year);
  if (raw == files.end()) {
    return Result<const TaxRules*>::failure("no rules file for tax year " + std::to_string(year) +
                                            " (supported: " + supportedYearsText() + ")");
  }
  // A file written from the rules' own field list is read straight from its text; any other
  // is read as JSON first, which names what is wrong.
  auto fast = described::InOrderTextReader::read<TaxRules>(raw->second);
  if (!fast) {
    const auto document = parseJson(raw->second);
    if (!document) {
      return Result<const TaxRules*>::failure("tax-rules-" + std::to_string(year) + ".json: not valid JSON (" + document.error() +
                                              ")");
    }
    auto parsed = parseTaxRules(*document);
    if (!parsed) return Result<const TaxRules*>::failure(parsed.error());
    fast = std::move(parsed).value();
  }
  auto record = std::make_unique<const TaxRules>(std::move(*fast));
  const TaxRules* pointer = record.get();
  cache.records.emplace(year, std::move(record));
  return Result<const TaxRules*>::success(pointer);
}

const TaxRules& defaultRules() {
  static const TaxRules* rules = [] {
    auto result = rulesForYear(kDefaultTaxYear);
    if (!result) {
      std::fprintf(stderr, "[engine] default tax rules (%d) are invalid: %s\n", kDefaultTaxYear, result.error().c_str());
      std::exit(1);
    }
    return *result;
  }();
  return *rules;
}

std::string currentRulesVersion() {
  return defaultRules().schemaVersion;
}

double bracketTax(double amount, FilingStatus status, const TaxRules& rules) {
  if (!(amount > 0)) return 0;
  double remaining = amount;
  double tax = 0;
  for (const auto& bracket : rules.federalBrackets.forStatus(status)) {
    const double slice = std::min(remaining, bracket.max - bracket.min);
    if (!(slice > 0)) break;
    tax += slice * bracket.rate;
    remaining -= slice;
  }
  return cents(tax);
}

double bracketTax(double amount, FilingStatus status) {
  return bracketTax(amount, status, defaultRules());
}

double standardDeductionFor(std::string_view filingStatus) {
  return standardDeductionFor(parseFilingStatus(filingStatus).value_or(FilingStatus::Single));
}

double standardDeductionFor(FilingStatus status) {
  return defaultRules().standardDeduction.forStatus(status);
}

int compareRulesVersions(std::string_view a, std::string_view b) {
  auto parts = [](std::string_view text) {
    std::vector<std::optional<double>> out;
    std::size_t start = 0;
    while (true) {
      const std::size_t dot = text.find('.', start);
      const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
      // A part that is not a number decides nothing; an empty part counts as 0.
      if (part.empty()) {
        out.emplace_back(0.0);
      } else {
        double value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec == std::errc() && end == part.data() + part.size()) {
          out.emplace_back(value);
        } else {
          out.emplace_back(std::nullopt);
        }
      }
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
    return out;
  };
  const auto left = parts(a);
  const auto right = parts(b);
  const std::size_t count = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> l = i < left.size() ? left[i] : std::optional<double>(0.0);
    const std::optional<double> r = i < right.size() ? right[i] : std::optional<double>(0.0);
    if (!l || !r) continue;
    if (*l < *r) return -1;
    if (*l > *r) return 1;
  }
  return 0;
}

}  // namespace ombrel
