#include "engine/tax_rules.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "core/embedded.h"
#include "core/json_parse.h"
#include "core/money.h"
#include "engine/json_check.h"

OMBREL_DECLARE_EMBEDDED(engine_rules);

namespace ombrel {

namespace {

// JSON has no infinity, so the files mark the open top bracket with 1e308. Anything this
// large is read as the sentinel: a typo of 1e307 must not quietly cap the top bracket.
constexpr double kInfinitySentinelFloor = 1e307;
constexpr double kInfinitySentinel = 1e308;

using namespace check;

double num(const Json& object, const std::string& path, std::string_view key) {
  return number(required(object, path, key), join(path, key));
}

BySingleMfjMfs bySingleMfjMfs(const Json& value, const std::string& path) {
  object(value, path);
  return BySingleMfjMfs{num(value, path, "single"), num(value, path, "mfj"), num(value, path, "mfs")};
}

BySingleMarried bySingleMarried(const Json& value, const std::string& path) {
  object(value, path);
  return BySingleMarried{num(value, path, "single"), num(value, path, "married")};
}

ByChildren byChildren(const Json& value, const std::string& path) {
  object(value, path);
  ByChildren out{};
  for (int i = 0; i < 4; ++i) out[i] = num(value, path, std::to_string(i));
  return out;
}

std::vector<TaxBracket> brackets(const Json& value, const std::string& path) {
  array(value, path);
  std::vector<TaxBracket> out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::string at = index(path, i);
    const Json& row = object(value[i], at);
    TaxBracket bracket{num(row, at, "min"), num(row, at, "max"), num(row, at, "rate")};
    if (bracket.max >= kInfinitySentinelFloor) bracket.max = std::numeric_limits<double>::infinity();
    out.push_back(bracket);
  }
  return out;
}

BySingleMfj bySingleMfj(const Json& value, const std::string& path) {
  object(value, path);
  return BySingleMfj{num(value, path, "single"), num(value, path, "mfj")};
}

PovertyGuideline povertyGuideline(const Json& value, const std::string& path) {
  object(value, path);
  return PovertyGuideline{num(value, path, "firstPerson"), num(value, path, "eachAdditionalPerson")};
}

PremiumTaxCredit premiumTaxCredit(const Json& v, const std::string& p) {
  PremiumTaxCredit out;
  {
    const std::string at = join(p, "povertyGuidelines");
    const Json& g = object(required(v, p, "povertyGuidelines"), at);
    out.povertyGuidelines = {povertyGuideline(required(g, at, "contiguous"), join(at, "contiguous")),
                             povertyGuideline(required(g, at, "alaska"), join(at, "alaska")),
                             povertyGuideline(required(g, at, "hawaii"), join(at, "hawaii"))};
  }
  {
    const std::string at = join(p, "applicablePercentage");
    const Json& list = array(required(v, p, "applicablePercentage"), at);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string row = index(at, i);
      const Json& band = object(list[i], row);
      out.applicablePercentage.push_back(
          {num(band, row, "fromPercent"), num(band, row, "toPercent"), num(band, row, "fromRate"), num(band, row, "toRate")});
    }
  }
  {
    const std::string at = join(p, "aboveTable");
    const Json& above = object(required(v, p, "aboveTable"), at);
    out.eligibleAboveTable = boolean(required(above, at, "eligible"), join(at, "eligible"));
    out.rateAboveTable = num(above, at, "rate");
  }
  {
    const std::string at = join(p, "repaymentCaps");
    const Json& list = array(required(v, p, "repaymentCaps"), at);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string row = index(at, i);
      const Json& cap = object(list[i], row);
      out.repaymentCaps.push_back({num(cap, row, "belowPercent"), num(cap, row, "single"), num(cap, row, "other")});
    }
  }
  return out;
}

DependentCareCreditRules dependentCareCredit(const Json& v, const std::string& p) {
  DependentCareCreditRules out;
  out.maximumPercent = num(v, p, "maximumPercent");
  const std::string at = join(p, "phaseDowns");
  const Json& list = array(required(v, p, "phaseDowns"), at);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string row = index(at, i);
    const Json& step = object(list[i], row);
    out.phaseDowns.push_back({bySingleMfj(required(step, row, "threshold"), join(row, "threshold")),
                              bySingleMfj(required(step, row, "step"), join(row, "step")), num(step, row, "floorPercent")});
  }
  out.benefitExclusionLimit = bySingleMfjMfs(required(v, p, "benefitExclusionLimit"), join(p, "benefitExclusionLimit"));
  return out;
}

template <class T, class F>
T section(const Json& document, std::string_view key, F read) {
  const std::string path(key);
  const Json& value = object(required(document, "", key), path);
  return read(value, path);
}

TaxRules parseRules(const Json& document) {
  object(document, "");
  TaxRules rules;
  rules.schemaVersion = string(required(document, "", "schemaVersion"), "schemaVersion");
  rules.taxYear = static_cast<int>(integer(required(document, "", "taxYear"), "taxYear"));
  rules.effectiveDate = string(required(document, "", "effectiveDate"), "effectiveDate");
  rules.lastPolicyUpdate = string(required(document, "", "lastPolicyUpdate"), "lastPolicyUpdate");
  {
    const Json& list = array(required(document, "", "sources"), "sources");
    for (std::size_t i = 0; i < list.size(); ++i) rules.sources.push_back(string(list[i], index("sources", i)));
  }
  {
    const Json& list = array(required(document, "", "changelog"), "changelog");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = index("changelog", i);
      const Json& entry = object(list[i], at);
      rules.changelog.push_back({string(required(entry, at, "version"), join(at, "version")),
                                 string(required(entry, at, "date"), join(at, "date")),
                                 string(required(entry, at, "description"), join(at, "description"))});
    }
  }
  rules.federalBrackets = section<FederalBrackets>(document, "federalBrackets", [](const Json& v, const std::string& p) {
    return FederalBrackets{brackets(required(v, p, "single"), join(p, "single")), brackets(required(v, p, "mfj"), join(p, "mfj")),
                           brackets(required(v, p, "mfs"), join(p, "mfs")), brackets(required(v, p, "hoh"), join(p, "hoh"))};
  });
  rules.standardDeduction = section<StandardDeduction>(document, "standardDeduction", [](const Json& v, const std::string& p) {
    StandardDeduction out;
    out.single = num(v, p, "single");
    out.mfj = num(v, p, "mfj");
    out.mfs = num(v, p, "mfs");
    out.hoh = num(v, p, "hoh");
    out.additionalAge65 = bySingleMarried(required(v, p, "additionalAge65"), join(p, "additionalAge65"));
    out.additionalBlind = bySingleMarried(required(v, p, "additionalBlind"), join(p, "additionalBlind"));
    return out;
  });
  rules.capitalGains = section<CapitalGains>(document, "capitalGains", [](const Json& v, const std::string& p) {
    auto bands = [&](std::string_view key) {
      const std::string at = join(p, key);
      const Json& row = object(required(v, p, key), at);
      return CapitalGainBands{num(row, at, "zeroRateTop"), num(row, at, "fifteenRateTop")};
    };
    return CapitalGains{bands("single"), bands("mfj"), bands("mfs"), bands("hoh")};
  });
  rules.fica = section<Fica>(document, "fica", [](const Json& v, const std::string& p) {
    return Fica{num(v, p, "socialSecurityRate"), num(v, p, "socialSecurityWageBase"), num(v, p, "medicareRate"),
                num(v, p, "additionalMedicareRate"),
                bySingleMfjMfs(required(v, p, "additionalMedicareThreshold"), join(p, "additionalMedicareThreshold"))};
  });
  rules.selfEmployment = section<SelfEmployment>(document, "selfEmployment", [](const Json& v, const std::string& p) {
    return SelfEmployment{num(v, p, "seRate"), num(v, p, "seDeductionMultiplier"), num(v, p, "socialSecurityWageBase")};
  });
  rules.childTaxCredit = section<ChildTaxCredit>(document, "childTaxCredit", [](const Json& v, const std::string& p) {
    const std::string at = join(p, "phaseoutThreshold");
    const Json& threshold = object(required(v, p, "phaseoutThreshold"), at);
    return ChildTaxCredit{num(v, p, "maxCreditPerChild"), num(v, p, "refundableMaxPerChild"),
                          BySingleMfj{num(threshold, at, "single"), num(threshold, at, "mfj")}, num(v, p, "phaseoutRate")};
  });
  rules.earnedIncomeCredit = section<EarnedIncomeCredit>(document, "earnedIncomeCredit", [](const Json& v, const std::string& p) {
    EarnedIncomeCredit out;
    out.maxCredit = byChildren(required(v, p, "maxCredit"), join(p, "maxCredit"));
    const std::string at = join(p, "incomeLimit");
    const Json& limits = object(required(v, p, "incomeLimit"), at);
    out.incomeLimit.single = byChildren(required(limits, at, "single"), join(at, "single"));
    out.incomeLimit.mfj = byChildren(required(limits, at, "mfj"), join(at, "mfj"));
    out.investmentIncomeLimit = num(v, p, "investmentIncomeLimit");
    const std::string startAt = join(p, "phaseoutStart");
    const Json& starts = object(required(v, p, "phaseoutStart"), startAt);
    out.phaseoutStart.single = byChildren(required(starts, startAt, "single"), join(startAt, "single"));
    out.phaseoutStart.mfj = byChildren(required(starts, startAt, "mfj"), join(startAt, "mfj"));
    return out;
  });
  rules.hsa = section<HsaLimits>(document, "hsa", [](const Json& v, const std::string& p) {
    return HsaLimits{num(v, p, "selfOnly"), num(v, p, "family"), num(v, p, "catchUp55")};
  });
  rules.ira = section<IraLimits>(document, "ira", [](const Json& v, const std::string& p) {
    return IraLimits{num(v, p, "maxContribution"), num(v, p, "catchUp50")};
  });
  rules.retirement401k = section<Retirement401k>(document, "retirement401k", [](const Json& v, const std::string& p) {
    return Retirement401k{num(v, p, "maxElectiveDeferral"), num(v, p, "catchUp50"), num(v, p, "catchUp60_63")};
  });
  rules.salt = section<Salt>(document, "salt", [](const Json& v, const std::string& p) {
    return Salt{num(v, p, "cap"), num(v, p, "capMFS"),
                bySingleMfjMfs(required(v, p, "phaseoutThreshold"), join(p, "phaseoutThreshold")), num(v, p, "phaseoutRate")};
  });
  rules.amt = section<Amt>(document, "amt", [](const Json& v, const std::string& p) {
    const std::string at = join(p, "rates");
    const Json& rates = object(required(v, p, "rates"), at);
    return Amt{bySingleMfjMfs(required(v, p, "exemption"), join(p, "exemption")),
               bySingleMfjMfs(required(v, p, "phaseoutThreshold"), join(p, "phaseoutThreshold")),
               num(v, p, "exemptionPhaseoutRate"),
               AmtRates{num(rates, at, "low"), num(rates, at, "high"), num(rates, at, "threshold")}};
  });
  rules.niit = section<Niit>(document, "niit", [](const Json& v, const std::string& p) {
    return Niit{num(v, p, "rate"), bySingleMfjMfs(required(v, p, "threshold"), join(p, "threshold"))};
  });
  rules.householdEmployment =
      section<HouseholdEmploymentRules>(document, "householdEmployment", [](const Json& v, const std::string& p) {
        return HouseholdEmploymentRules{num(v, p, "cashWageThreshold"), num(v, p, "futaQuarterlyThreshold"),
                                        num(v, p, "futaRate"), num(v, p, "futaStateCreditRate"), num(v, p, "futaWageBase")};
      });
  rules.mileageRates = section<MileageRates>(document, "mileageRates", [](const Json& v, const std::string& p) {
    return MileageRates{num(v, p, "business"), num(v, p, "medical"), num(v, p, "charity")};
  });
  rules.studentLoanInterest =
      section<StudentLoanInterest>(document, "studentLoanInterest", [](const Json& v, const std::string& p) {
        return StudentLoanInterest{bySingleMfj(required(v, p, "phaseoutStart"), join(p, "phaseoutStart")),
                                   bySingleMfj(required(v, p, "phaseoutEnd"), join(p, "phaseoutEnd"))};
      });
  rules.premiumTaxCredit = section<PremiumTaxCredit>(document, "premiumTaxCredit", premiumTaxCredit);
  rules.dependentCareCredit = section<DependentCareCreditRules>(document, "dependentCareCredit", dependentCareCredit);
  {
    // null is the file's way to say the year's figures are not yet known; absence is an error.
    const auto found = document.find("southCarolina");
    if (found == document.end()) fail("southCarolina", "required");
    const Json& sc = *found;
    if (!sc.is_null()) {
      const std::string p = "southCarolina";
      object(sc, p);
      rules.southCarolina =
          SouthCarolinaRules{brackets(required(sc, p, "brackets"), join(p, "brackets")), num(sc, p, "dependentExemption")};
    }
  }
  rules.qbiDeductionRate = num(document, "", "qbiDeductionRate");
  rules.qbiLimitation = section<QbiLimitation>(document, "qbiLimitation", [](const Json& v, const std::string& p) {
    auto limit = [&](std::string_view key) {
      const std::string at = join(p, key);
      const Json& row = object(required(v, p, key), at);
      return QbiLimit{num(row, at, "threshold"), num(row, at, "phaseInRange")};
    };
    return QbiLimitation{limit("single"), limit("mfj"), limit("mfs"), limit("hoh")};
  });
  return rules;
}

Json bound(double value) {
  return std::isinf(value) ? Json(kInfinitySentinel) : Json(value);
}

Json toJson(const BySingleMfjMfs& v) {
  return Json{{"single", v.single}, {"mfj", v.mfj}, {"mfs", v.mfs}};
}
Json toJson(const BySingleMarried& v) {
  return Json{{"single", v.single}, {"married", v.married}};
}
Json toJson(const ByChildren& v) {
  return Json{{"0", v[0]}, {"1", v[1]}, {"2", v[2]}, {"3", v[3]}};
}
Json toJson(const std::vector<TaxBracket>& list) {
  Json out = Json::array();
  for (const auto& b : list) out.push_back(Json{{"min", bound(b.min)}, {"max", bound(b.max)}, {"rate", b.rate}});
  return out;
}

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
    return Result<TaxRules>::success(parseRules(document));
  } catch (const CheckFailure& failure) {
    return Result<TaxRules>::failure(failure.message);
  }
}

Json toJson(const TaxRules& rules) {
  Json out = Json::object();
  out["schemaVersion"] = rules.schemaVersion;
  out["taxYear"] = rules.taxYear;
  out["effectiveDate"] = rules.effectiveDate;
  out["lastPolicyUpdate"] = rules.lastPolicyUpdate;
  out["sources"] = rules.sources;
  out["changelog"] = Json::array();
  for (const auto& entry : rules.changelog) {
    out["changelog"].push_back(Json{{"version", entry.version}, {"date", entry.date}, {"description", entry.description}});
  }
  const auto& fb = rules.federalBrackets;
  out["federalBrackets"] =
      Json{{"single", toJson(fb.single)}, {"mfj", toJson(fb.mfj)}, {"mfs", toJson(fb.mfs)}, {"hoh", toJson(fb.hoh)}};
  const auto& sd = rules.standardDeduction;
  out["standardDeduction"] = Json{{"single", sd.single},
                                  {"mfj", sd.mfj},
                                  {"mfs", sd.mfs},
                                  {"hoh", sd.hoh},
                                  {"additionalAge65", toJson(sd.additionalAge65)},
                                  {"additionalBlind", toJson(sd.additionalBlind)}};
  auto bands = [](const CapitalGainBands& b) {
    return Json{{"zeroRateTop", b.zeroRateTop}, {"fifteenRateTop", b.fifteenRateTop}};
  };
  const auto& cg = rules.capitalGains;
  out["capitalGains"] =
      Json{{"single", bands(cg.single)}, {"mfj", bands(cg.mfj)}, {"mfs", bands(cg.mfs)}, {"hoh", bands(cg.hoh)}};
  const auto& fica = rules.fica;
  out["fica"] = Json{{"socialSecurityRate", fica.socialSecurityRate},
                     {"socialSecurityWageBase", fica.socialSecurityWageBase},
                     {"medicareRate", fica.medicareRate},
                     {"additionalMedicareRate", fica.additionalMedicareRate},
                     {"additionalMedicareThreshold", toJson(fica.additionalMedicareThreshold)}};
  const auto& se = rules.selfEmployment;
  out["selfEmployment"] = Json{{"seRate", se.seRate},
                               {"seDeductionMultiplier", se.seDeductionMultiplier},
                               {"socialSecurityWageBase", se.socialSecurityWageBase}};
  const auto& ctc = rules.childTaxCredit;
  out["childTaxCredit"] =
      Json{{"maxCreditPerChild", ctc.maxCreditPerChild},
           {"refundableMaxPerChild", ctc.refundableMaxPerChild},
           {"phaseoutThreshold", Json{{"single", ctc.phaseoutThreshold.single}, {"mfj", ctc.phaseoutThreshold.mfj}}},
           {"phaseoutRate", ctc.phaseoutRate}};
  const auto& eic = rules.earnedIncomeCredit;
  out["earnedIncomeCredit"] =
      Json{{"maxCredit", toJson(eic.maxCredit)},
           {"incomeLimit", Json{{"single", toJson(eic.incomeLimit.single)}, {"mfj", toJson(eic.incomeLimit.mfj)}}},
           {"investmentIncomeLimit", eic.investmentIncomeLimit},
           {"phaseoutStart", Json{{"single", toJson(eic.phaseoutStart.single)}, {"mfj", toJson(eic.phaseoutStart.mfj)}}}};
  out["hsa"] = Json{{"selfOnly", rules.hsa.selfOnly}, {"family", rules.hsa.family}, {"catchUp55", rules.hsa.catchUp55}};
  out["ira"] = Json{{"maxContribution", rules.ira.maxContribution}, {"catchUp50", rules.ira.catchUp50}};
  const auto& k401 = rules.retirement401k;
  out["retirement401k"] =
      Json{{"maxElectiveDeferral", k401.maxElectiveDeferral}, {"catchUp50", k401.catchUp50}, {"catchUp60_63", k401.catchUp60_63}};
  const auto& salt = rules.salt;
  out["salt"] = Json{{"cap", salt.cap},
                     {"capMFS", salt.capMFS},
                     {"phaseoutThreshold", toJson(salt.phaseoutThreshold)},
                     {"phaseoutRate", salt.phaseoutRate}};
  const auto& amt = rules.amt;
  out["amt"] = Json{{"exemption", toJson(amt.exemption)},
                    {"phaseoutThreshold", toJson(amt.phaseoutThreshold)},
                    {"exemptionPhaseoutRate", amt.exemptionPhaseoutRate},
                    {"rates", Json{{"low", amt.rates.low}, {"high", amt.rates.high}, {"threshold", amt.rates.threshold}}}};
  out["niit"] = Json{{"rate", rules.niit.rate}, {"threshold", toJson(rules.niit.threshold)}};
  const auto& he = rules.householdEmployment;
  out["householdEmployment"] = Json{{"cashWageThreshold", he.cashWageThreshold},
                                    {"futaQuarterlyThreshold", he.futaQuarterlyThreshold},
                                    {"futaRate", he.futaRate},
                                    {"futaStateCreditRate", he.futaStateCreditRate},
                                    {"futaWageBase", he.futaWageBase}};
  const auto& miles = rules.mileageRates;
  out["mileageRates"] = Json{{"business", miles.business}, {"medical", miles.medical}, {"charity", miles.charity}};
  const auto& sl = rules.studentLoanInterest;
  out["studentLoanInterest"] = Json{{"phaseoutStart", Json{{"single", sl.phaseoutStart.single}, {"mfj", sl.phaseoutStart.mfj}}},
                                    {"phaseoutEnd", Json{{"single", sl.phaseoutEnd.single}, {"mfj", sl.phaseoutEnd.mfj}}}};
  const auto& ptc = rules.premiumTaxCredit;
  auto guideline = [](const PovertyGuideline& g) {
    return Json{{"firstPerson", g.firstPerson}, {"eachAdditionalPerson", g.eachAdditionalPerson}};
  };
  Json rateBands = Json::array();
  for (const auto& b : ptc.applicablePercentage) {
    rateBands.push_back(
        Json{{"fromPercent", b.fromPercent}, {"toPercent", b.toPercent}, {"fromRate", b.fromRate}, {"toRate", b.toRate}});
  }
  Json caps = Json::array();
  for (const auto& c : ptc.repaymentCaps) {
    caps.push_back(Json{{"belowPercent", c.belowPercent}, {"single", c.single}, {"other", c.other}});
  }
  out["premiumTaxCredit"] = Json{{"povertyGuidelines", Json{{"contiguous", guideline(ptc.povertyGuidelines.contiguous)},
                                                            {"alaska", guideline(ptc.povertyGuidelines.alaska)},
                                                            {"hawaii", guideline(ptc.povertyGuidelines.hawaii)}}},
                                 {"applicablePercentage", rateBands},
                                 {"aboveTable", Json{{"eligible", ptc.eligibleAboveTable}, {"rate", ptc.rateAboveTable}}},
                                 {"repaymentCaps", caps}};
  Json phaseDowns = Json::array();
  for (const CarePhaseDown& d : rules.dependentCareCredit.phaseDowns) {
    phaseDowns.push_back(Json{{"threshold", Json{{"single", d.threshold.single}, {"mfj", d.threshold.mfj}}},
                              {"step", Json{{"single", d.step.single}, {"mfj", d.step.mfj}}},
                              {"floorPercent", d.floorPercent}});
  }
  out["dependentCareCredit"] = Json{{"maximumPercent", rules.dependentCareCredit.maximumPercent},
                                    {"phaseDowns", phaseDowns},
                                    {"benefitExclusionLimit", toJson(rules.dependentCareCredit.benefitExclusionLimit)}};
  if (rules.southCarolina) {
    out["southCarolina"] = Json{{"brackets", toJson(rules.southCarolina->brackets)},
                                {"dependentExemption", rules.southCarolina->dependentExemption}};
  } else {
    out["southCarolina"] = nullptr;
  }
  out["qbiDeductionRate"] = rules.qbiDeductionRate;
  auto limit = [](const QbiLimit& l) { return Json{{"threshold", l.threshold}, {"phaseInRange", l.phaseInRange}}; };
  const auto& qbi = rules.qbiLimitation;
  out["qbiLimitation"] =
      Json{{"single", limit(qbi.single)}, {"mfj", limit(qbi.mfj)}, {"mfs", limit(qbi.mfs)}, {"hoh", limit(qbi.hoh)}};
  return out;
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
  const auto document = parseJson(raw->second);
  if (!document) {
    return Result<const TaxRules*>::failure("tax-rules-" + std::to_string(year) + ".json: not valid JSON (" + document.error() +
                                            ")");
  }
  auto parsed = parseTaxRules(*document);
  if (!parsed) return Result<const TaxRules*>::failure(parsed.error());
  auto record = std::make_unique<const TaxRules>(std::move(parsed).value());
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
