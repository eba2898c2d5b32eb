#include "engine/computation_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/computation_input_validation.h"
#include "engine/json_check.h"

namespace ombrel {

namespace {

using check::kAny;
using check::kNonNegative;
using check::kPositive;
using check::Range;

constexpr Range kMonths{0.0, 12.0, false};
constexpr Range kMonthsFromOne{1.0, 12.0, false};
constexpr Range kTaxYears{2020.0, 2030.0, false};

// Each record lists its fields once, in describe(); the same list reads and validates JSON
// (FromJson), validates a record already in memory (Validate) and writes it back (ToJson), so
// the three cannot drift apart.
class FromJson;
class ToJson;
class Validate;
#define OMBREL_DESCRIBED(Type)         \
  void describe(FromJson& v, Type& r); \
  void describe(Validate& v, Type& r); \
  void describe(ToJson& v, Type& r);
OMBREL_DESCRIBED(Person)
OMBREL_DESCRIBED(Dependent)
OMBREL_DESCRIBED(W2Entry)
OMBREL_DESCRIBED(Interest1099)
OMBREL_DESCRIBED(Dividend1099)
OMBREL_DESCRIBED(Nec1099)
OMBREL_DESCRIBED(HomeOfficeExpenseGroup)
OMBREL_DESCRIBED(HomeOfficeRecord)
OMBREL_DESCRIBED(ScheduleCExpense)
OMBREL_DESCRIBED(ScheduleCBusiness)
OMBREL_DESCRIBED(RentalProperty)
OMBREL_DESCRIBED(ScheduleK1)
OMBREL_DESCRIBED(CapitalGainTransaction)
OMBREL_DESCRIBED(Form8949Sale)
OMBREL_DESCRIBED(Form1099BTransaction)
OMBREL_DESCRIBED(GamblingWinning)
OMBREL_DESCRIBED(VehicleLoanInterest)
OMBREL_DESCRIBED(EducationStudent)
OMBREL_DESCRIBED(Distribution1099R)
OMBREL_DESCRIBED(DepreciableAsset)
OMBREL_DESCRIBED(BusinessPropertySale)
OMBREL_DESCRIBED(CleanVehicle)
OMBREL_DESCRIBED(CommercialCleanVehicle)
OMBREL_DESCRIBED(ScheduleRInput)
OMBREL_DESCRIBED(HouseholdEmployee)
OMBREL_DESCRIBED(HouseholdEmploymentInput)
OMBREL_DESCRIBED(EnergyCredits)
OMBREL_DESCRIBED(TaxComputationInput)
#undef OMBREL_DESCRIBED

using Choices = std::initializer_list<std::string_view>;

bool isSsn(const std::string& text) {
  // Three digits, an optional hyphen, two digits, an optional hyphen, four digits.
  std::size_t i = 0;
  auto digits = [&](int count) {
    for (int k = 0; k < count; ++k, ++i) {
      if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
  };
  auto hyphen = [&] {
    if (i < text.size() && text[i] == '-') ++i;
  };
  if (!digits(3)) return false;
  hyphen();
  if (!digits(2)) return false;
  hyphen();
  if (!digits(4)) return false;
  return i == text.size();
}

class FromJson {
 public:
  FromJson(const Json& object, std::string path) : m_object(check::object(object, path)), m_path(std::move(path)) {}

  void number(std::string_view key, double& out, Range range = kAny) {
    out = check::inRange(check::number(need(key), at(key)), at(key), range);
  }
  void number(std::string_view key, std::optional<double>& out, Range range = kAny) {
    out.reset();
    if (const Json* value = get(key)) out = check::inRange(check::number(*value, at(key)), at(key), range);
  }
  void integer(std::string_view key, int& out, Range range = kAny) {
    out = static_cast<int>(check::inRange(check::integer(need(key), at(key)), at(key), range));
  }
  void integer(std::string_view key, std::optional<int>& out, Range range = kAny) {
    out.reset();
    if (const Json* value = get(key)) out = static_cast<int>(check::inRange(check::integer(*value, at(key)), at(key), range));
  }
  void text(std::string_view key, std::string& out) { out = check::string(need(key), at(key)); }
  void text(std::string_view key, std::optional<std::string>& out) {
    out.reset();
    if (const Json* value = get(key)) out = check::string(*value, at(key));
  }
  void choice(std::string_view key, std::string& out, Choices allowed) { out = check::oneOf(need(key), at(key), allowed); }
  void choice(std::string_view key, std::optional<std::string>& out, Choices allowed) {
    out.reset();
    if (const Json* value = get(key)) out = check::oneOf(*value, at(key), allowed);
  }
  void boolean(std::string_view key, bool& out) { out = check::boolean(need(key), at(key)); }
  void flag(std::string_view key, bool& out) {
    const Json* value = get(key);
    out = value && check::boolean(*value, at(key));
  }
  void flag(std::string_view key, std::optional<bool>& out) {
    out.reset();
    if (const Json* value = get(key)) out = check::boolean(*value, at(key));
  }
  void ssn(std::string_view key, std::string& out) {
    out = check::string(need(key), at(key));
    if (!isSsn(out)) check::fail(at(key), kSsnFormatMessage);
  }
  void filingStatus(std::string_view key, FilingStatus& out) {
    out = *parseFilingStatus(check::oneOf(need(key), at(key), {"single", "mfj", "mfs", "hoh"}));
  }
  void strings(std::string_view key, std::optional<std::vector<std::string>>& out) {
    out.reset();
    const Json* value = get(key);
    if (!value) return;
    const Json& list = check::array(*value, at(key));
    out.emplace();
    for (std::size_t i = 0; i < list.size(); ++i) out->push_back(check::string(list[i], check::index(at(key), i)));
  }
  template <class T>
  void record(std::string_view key, T& out) {
    FromJson child(need(key), at(key));
    describe(child, out);
  }
  template <class T>
  void record(std::string_view key, std::optional<T>& out) {
    out.reset();
    const Json* value = get(key);
    if (!value) return;
    FromJson child(*value, at(key));
    out.emplace();
    describe(child, *out);
  }
  // A list that is empty when absent.
  template <class T>
  void list(std::string_view key, std::vector<T>& out) {
    out.clear();
    const Json* value = get(key);
    if (!value) return;
    const std::string path = at(key);
    const Json& rows = check::array(*value, path);
    out.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      FromJson child(rows[i], check::index(path, i));
      describe(child, out.emplace_back());
    }
  }
  // Same as list when reading; ToJson leaves an empty one out.
  template <class T>
  void optionalList(std::string_view key, std::vector<T>& out) {
    list(key, out);
  }
  void selfEmployedHealthInsurance(std::string_view key, std::optional<SelfEmployedHealthInsurance>& out) {
    out.reset();
    const Json* value = get(key);
    if (!value) return;
    const std::string path = at(key);
    SelfEmployedHealthInsurance result;
    if (value->is_number()) {
      result.premiums = check::inRange(check::number(*value, path), path, kNonNegative);
      result.isPlainAmount = true;
    } else if (value->is_object()) {
      FromJson child(*value, path);
      child.number("premiums", result.premiums, kNonNegative);
      child.integer("planBusiness", result.planBusiness, kNonNegative);
      child.noOtherKeys();
    } else {
      check::fail(path, "expected a number or an object");
    }
    out = result;
  }
  // For records that accept no keys but their own.
  void noOtherKeys() const {
    for (const auto& [key, value] : m_object.items()) {
      if (std::find(m_seen.begin(), m_seen.end(), key) == m_seen.end()) check::fail(at(key), "unrecognized key");
    }
  }

 private:
  std::string at(std::string_view key) const { return check::join(m_path, key); }
  const Json* get(std::string_view key) {
    m_seen.emplace_back(key);
    return check::member(m_object, key);
  }
  const Json& need(std::string_view key) {
    const Json* value = get(key);
    if (!value) check::fail(at(key), "required");
    return *value;
  }

  const Json& m_object;
  std::string m_path;
  std::vector<std::string> m_seen;
};

class ToJson {
 public:
  explicit ToJson(Json& out) : m_out(out) { m_out = Json::object(); }

  void number(std::string_view key, double& value, Range = kAny) { put(key, value); }
  void number(std::string_view key, std::optional<double>& value, Range = kAny) {
    if (value) put(key, *value);
  }
  void integer(std::string_view key, int& value, Range = kAny) { put(key, value); }
  void integer(std::string_view key, std::optional<int>& value, Range = kAny) {
    if (value) put(key, *value);
  }
  void text(std::string_view key, std::string& value) { put(key, value); }
  void text(std::string_view key, std::optional<std::string>& value) {
    if (value) put(key, *value);
  }
  void choice(std::string_view key, std::string& value, Choices) { put(key, value); }
  void choice(std::string_view key, std::optional<std::string>& value, Choices) {
    if (value) put(key, *value);
  }
  void boolean(std::string_view key, bool& value) { put(key, value); }
  void flag(std::string_view key, bool& value) {
    if (value) put(key, true);
  }
  void flag(std::string_view key, std::optional<bool>& value) {
    if (value) put(key, *value);
  }
  void ssn(std::string_view key, std::string& value) { put(key, value); }
  void filingStatus(std::string_view key, FilingStatus& value) { put(key, filingStatusName(value)); }
  void strings(std::string_view key, std::optional<std::vector<std::string>>& value) {
    if (value) put(key, *value);
  }
  template <class T>
  void record(std::string_view key, T& value) {
    Json child;
    ToJson writer(child);
    describe(writer, value);
    put(key, std::move(child));
  }
  template <class T>
  void record(std::string_view key, std::optional<T>& value) {
    if (value) record(key, *value);
  }
  template <class T>
  void list(std::string_view key, std::vector<T>& rows) {
    Json out = Json::array();
    for (auto& row : rows) {
      Json child;
      ToJson writer(child);
      describe(writer, row);
      out.push_back(std::move(child));
    }
    put(key, std::move(out));
  }
  template <class T>
  void optionalList(std::string_view key, std::vector<T>& rows) {
    if (!rows.empty()) list(key, rows);
  }
  void selfEmployedHealthInsurance(std::string_view key, std::optional<SelfEmployedHealthInsurance>& value) {
    if (!value) return;
    if (value->isPlainAmount) {
      put(key, value->premiums);
      return;
    }
    Json object = Json::object();
    object["premiums"] = value->premiums;
    if (value->planBusiness) object["planBusiness"] = *value->planBusiness;
    put(key, std::move(object));
  }
  void noOtherKeys() const {}

 private:
  void put(std::string_view key, Json value) { m_out[std::string(key)] = std::move(value); }
  Json& m_out;
};

// The rules FromJson applies to a value, applied to a record already typed: the same checks in
// the same order with the same paths and messages, so validating a record gives the answer
// parsing its JSON would.
class Validate {
 public:
  explicit Validate(std::string path) : m_path(std::move(path)) {}

  void number(std::string_view key, double& value, Range range = kAny) { checkNumber(at(key), value, range); }
  void number(std::string_view key, std::optional<double>& value, Range range = kAny) {
    if (value) checkNumber(at(key), *value, range);
  }
  void integer(std::string_view key, int& value, Range range = kAny) { check::inRange(value, at(key), range); }
  void integer(std::string_view key, std::optional<int>& value, Range range = kAny) {
    if (value) check::inRange(*value, at(key), range);
  }
  void text(std::string_view, std::string&) {}
  void text(std::string_view, std::optional<std::string>&) {}
  void choice(std::string_view key, std::string& value, Choices allowed) { check::oneOf(Json(value), at(key), allowed); }
  void choice(std::string_view key, std::optional<std::string>& value, Choices allowed) {
    if (value) check::oneOf(Json(*value), at(key), allowed);
  }
  void boolean(std::string_view, bool&) {}
  void flag(std::string_view, bool&) {}
  void flag(std::string_view, std::optional<bool>&) {}
  void ssn(std::string_view key, std::string& value) {
    if (!isSsn(value)) check::fail(at(key), kSsnFormatMessage);
  }
  void filingStatus(std::string_view, FilingStatus&) {}
  void strings(std::string_view, std::optional<std::vector<std::string>>&) {}
  template <class T>
  void record(std::string_view key, T& value) {
    Validate child(at(key));
    describe(child, value);
  }
  template <class T>
  void record(std::string_view key, std::optional<T>& value) {
    if (value) record(key, *value);
  }
  template <class T>
  void list(std::string_view key, std::vector<T>& rows) {
    const std::string path = at(key);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      Validate child(check::index(path, i));
      describe(child, rows[i]);
    }
  }
  template <class T>
  void optionalList(std::string_view key, std::vector<T>& rows) {
    list(key, rows);
  }
  void selfEmployedHealthInsurance(std::string_view key, std::optional<SelfEmployedHealthInsurance>& value) {
    if (!value) return;
    const std::string path = at(key);
    if (value->isPlainAmount) {
      checkNumber(path, value->premiums, kNonNegative);
      return;
    }
    checkNumber(check::join(path, "premiums"), value->premiums, kNonNegative);
    if (value->planBusiness) check::inRange(*value->planBusiness, check::join(path, "planBusiness"), kNonNegative);
  }
  void noOtherKeys() const {}

 private:
  std::string at(std::string_view key) const { return check::join(m_path, key); }
  static void checkNumber(const std::string& path, double value, Range range) {
    if (!std::isfinite(value)) check::fail(path, "expected a finite number");
    check::inRange(value, path, range);
  }

  std::string m_path;
};

template <class V>
void personFields(V& v, std::string& firstName, std::string& lastName, std::string& ssn, std::string& dateOfBirth, bool& isOver65,
                  bool& isBlind) {
  v.text("firstName", firstName);
  v.text("lastName", lastName);
  v.ssn("ssn", ssn);
  v.text("dateOfBirth", dateOfBirth);
  v.flag("isOver65", isOver65);
  v.flag("isBlind", isBlind);
}

template <class V>
void describePerson(V& v, Person& r) {
  personFields(v, r.firstName, r.lastName, r.ssn, r.dateOfBirth, r.isOver65, r.isBlind);
}

template <class V>
void describeDependent(V& v, Dependent& r) {
  personFields(v, r.firstName, r.lastName, r.ssn, r.dateOfBirth, r.isOver65, r.isBlind);
  v.text("relationship", r.relationship);
  v.number("monthsLived", r.monthsLived);
  v.flag("isFullTimeStudent", r.isFullTimeStudent);
  v.flag("isDisabled", r.isDisabled);
}

template <class V>
void describeW2(V& v, W2Entry& r) {
  v.text("employer", r.employer);
  v.text("ein", r.ein);
  v.number("wages", r.wages, kNonNegative);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
  v.number("ssWages", r.ssWages, kNonNegative);
  v.number("ssTax", r.ssTax, kNonNegative);
  v.number("medicareWages", r.medicareWages, kNonNegative);
  v.number("medicareTax", r.medicareTax, kNonNegative);
  v.number("stateWages", r.stateWages, kNonNegative);
  v.number("stateTax", r.stateTax, kNonNegative);
  v.text("state", r.state);
  v.flag("isSpouse", r.isSpouse);
}

template <class V>
void describeInterest(V& v, Interest1099& r) {
  v.text("payer", r.payer);
  v.number("interest", r.interest, kNonNegative);
  v.number("earlyWithdrawalPenalty", r.earlyWithdrawalPenalty, kNonNegative);
  v.number("usBondInterest", r.usBondInterest, kNonNegative);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
  v.number("taxExemptInterest", r.taxExemptInterest, kNonNegative);
}

template <class V>
void describeDividend(V& v, Dividend1099& r) {
  v.text("payer", r.payer);
  v.number("ordinaryDividends", r.ordinaryDividends, kNonNegative);
  v.number("qualifiedDividends", r.qualifiedDividends, kNonNegative);
  v.number("capitalGainDist", r.capitalGainDist, kNonNegative);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
}

template <class V>
void describeNec(V& v, Nec1099& r) {
  v.text("payer", r.payer);
  v.number("nonemployeeCompensation", r.nonemployeeCompensation, kNonNegative);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
}

template <class V>
void describeExpenseGroup(V& v, HomeOfficeExpenseGroup& r) {
  v.number("casualtyLosses", r.casualtyLosses, kNonNegative);
  v.number("mortgageInterest", r.mortgageInterest, kNonNegative);
  v.number("realEstateTaxes", r.realEstateTaxes, kNonNegative);
  v.number("excessMortgageInterest", r.excessMortgageInterest, kNonNegative);
  v.number("excessRealEstateTaxes", r.excessRealEstateTaxes, kNonNegative);
  v.number("insurance", r.insurance, kNonNegative);
  v.number("rent", r.rent, kNonNegative);
  v.number("repairs", r.repairs, kNonNegative);
  v.number("repairsAndMaintenance", r.repairsAndMaintenance, kNonNegative);
  v.number("utilities", r.utilities, kNonNegative);
  v.number("other", r.other, kNonNegative);
  v.number("otherExpenses", r.otherExpenses, kNonNegative);
  v.number("excessCasualtyLosses", r.excessCasualtyLosses, kNonNegative);
  v.noOtherKeys();
}

template <class V>
void describeHomeOffice(V& v, HomeOfficeRecord& r) {
  v.choice("method", r.method, {"simplified", "regular"});
  v.number("businessUseSqFt", r.businessUseSqFt, kNonNegative);
  v.number("businessSqFt", r.businessSqFt, kNonNegative);
  v.number("totalHomeSqFt", r.totalHomeSqFt, kPositive);
  v.record("direct", r.direct);
  v.record("indirect", r.indirect);
  const std::pair<const char*, std::optional<double>*> amounts[] = {
      {"directCasualtyLosses", &r.directCasualtyLosses},
      {"indirectCasualtyLosses", &r.indirectCasualtyLosses},
      {"casualtyLosses", &r.casualtyLosses},
      {"directMortgageInterest", &r.directMortgageInterest},
      {"indirectMortgageInterest", &r.indirectMortgageInterest},
      {"mortgageInterest", &r.mortgageInterest},
      {"directRealEstateTaxes", &r.directRealEstateTaxes},
      {"indirectRealEstateTaxes", &r.indirectRealEstateTaxes},
      {"realEstateTaxes", &r.realEstateTaxes},
      {"directExcessMortgageInterest", &r.directExcessMortgageInterest},
      {"indirectExcessMortgageInterest", &r.indirectExcessMortgageInterest},
      {"excessMortgageInterest", &r.excessMortgageInterest},
      {"directExcessRealEstateTaxes", &r.directExcessRealEstateTaxes},
      {"indirectExcessRealEstateTaxes", &r.indirectExcessRealEstateTaxes},
      {"excessRealEstateTaxes", &r.excessRealEstateTaxes},
      {"directInsurance", &r.directInsurance},
      {"indirectInsurance", &r.indirectInsurance},
      {"insurance", &r.insurance},
      {"directRent", &r.directRent},
      {"indirectRent", &r.indirectRent},
      {"rent", &r.rent},
      {"directRepairsAndMaintenance", &r.directRepairsAndMaintenance},
      {"indirectRepairsAndMaintenance", &r.indirectRepairsAndMaintenance},
      {"repairs", &r.repairs},
      {"repairsAndMaintenance", &r.repairsAndMaintenance},
      {"directUtilities", &r.directUtilities},
      {"indirectUtilities", &r.indirectUtilities},
      {"utilities", &r.utilities},
      {"directOtherExpenses", &r.directOtherExpenses},
      {"indirectOtherExpenses", &r.indirectOtherExpenses},
      {"otherExpenses", &r.otherExpenses},
      {"directExcessCasualtyLosses", &r.directExcessCasualtyLosses},
      {"indirectExcessCasualtyLosses", &r.indirectExcessCasualtyLosses},
      {"excessCasualtyLosses", &r.excessCasualtyLosses},
      {"priorYearOperatingCarryover", &r.priorYearOperatingCarryover},
      {"depreciation", &r.depreciation},
      {"priorYearCasualtyDepreciationCarryover", &r.priorYearCasualtyDepreciationCarryover},
      {"adjustedBasis", &r.adjustedBasis},
      {"fairMarketValue", &r.fairMarketValue},
      {"land", &r.land},
      {"depreciationPercentage", &r.depreciationPercentage},
  };
  for (const auto& [key, field] : amounts) v.number(key, *field, kNonNegative);
  v.integer("monthPlacedInService", r.monthPlacedInService, kMonthsFromOne);
  v.noOtherKeys();
}

template <class V>
void describeExpense(V& v, ScheduleCExpense& r) {
  v.text("line", r.line);
  v.number("amount", r.amount, kNonNegative);
}

template <class V>
void describeBusiness(V& v, ScheduleCBusiness& r) {
  v.text("name", r.name);
  v.text("ein", r.ein);
  v.text("principalBusiness", r.principalBusiness);
  v.text("businessCode", r.businessCode);
  v.text("address", r.address);
  v.text("cityStateZip", r.cityStateZip);
  v.text("accountingMethod", r.accountingMethod);
  v.optionalList("expenses", r.expenses);
  v.number("grossReceipts", r.grossReceipts, kNonNegative);
  v.number("returnsAndAllowances", r.returnsAndAllowances, kNonNegative);
  v.number("cogs", r.cogs, kNonNegative);
  v.number("totalExpenses", r.totalExpenses, kNonNegative);
  v.number("netProfit", r.netProfit);
  v.number("homeOfficeSqFt", r.homeOfficeSqFt, kNonNegative);
  v.record("homeOffice", r.homeOffice);
  v.number("vehicleMiles", r.vehicleMiles, kNonNegative);
  v.flag("isSpouse", r.isSpouse);
  v.number("w2WagesPaid", r.w2WagesPaid, kNonNegative);
  v.number("ubiaQualifiedProperty", r.ubiaQualifiedProperty, kNonNegative);
}

template <class V>
void describeRental(V& v, RentalProperty& r) {
  v.text("address", r.address);
  v.number("rentReceived", r.rentReceived, kNonNegative);
  v.number("totalExpenses", r.totalExpenses, kNonNegative);
  v.number("mortgageInterest", r.mortgageInterest, kNonNegative);
  v.number("depreciation", r.depreciation, kNonNegative);
  v.number("taxes", r.taxes, kNonNegative);
  v.number("insurance", r.insurance, kNonNegative);
  v.number("repairs", r.repairs, kNonNegative);
  v.number("materialParticipationHours", r.materialParticipationHours, kNonNegative);
  v.number("priorYearUnallowedLoss", r.priorYearUnallowedLoss, kNonNegative);
  v.flag("qbiTradeOrBusiness", r.qbiTradeOrBusiness);
}

template <class V>
void describeK1(V& v, ScheduleK1& r) {
  v.text("entityName", r.entityName);
  v.choice("entityType", r.entityType, {"partnership", "s-corp", "trust"});
  v.number("ordinaryBusinessIncome", r.ordinaryBusinessIncome);
  v.number("netRentalRealEstateIncome", r.netRentalRealEstateIncome);
  v.number("guaranteedPayments", r.guaranteedPayments);
  v.number("selfEmploymentEarnings", r.selfEmploymentEarnings);
  v.flag("isLimitedPartner", r.isLimitedPartner);
  v.number("section199AIncome", r.section199AIncome);
  v.flag("isSpouse", r.isSpouse);
  v.number("w2WagesPaid", r.w2WagesPaid, kNonNegative);
  v.number("ubiaQualifiedProperty", r.ubiaQualifiedProperty, kNonNegative);
}

template <class V>
void describeSale(V& v, CapitalGainTransaction& r) {
  v.text("description", r.description);
  v.text("dateAcquired", r.dateAcquired);
  v.text("dateSold", r.dateSold);
  v.number("proceeds", r.proceeds, kNonNegative);
  v.number("costBasis", r.costBasis, kNonNegative);
  v.boolean("isShortTerm", r.isShortTerm);
}

template <class V>
void describe8949(V& v, Form8949Sale& r) {
  v.text("description", r.description);
  v.text("dateAcquired", r.dateAcquired);
  v.text("dateSold", r.dateSold);
  v.number("proceeds", r.proceeds, kNonNegative);
  v.number("costBasis", r.costBasis, kNonNegative);
  v.text("adjustmentCode", r.adjustmentCode);
  v.number("adjustmentAmount", r.adjustmentAmount);
  v.boolean("basisReportedToIRS", r.basisReportedToIRS);
}

template <class V>
void describe1099B(V& v, Form1099BTransaction& r) {
  v.text("payer", r.payer);
  v.text("description", r.description);
  v.text("dateAcquired", r.dateAcquired);
  v.text("dateSold", r.dateSold);
  v.number("proceeds", r.proceeds, kNonNegative);
  v.number("costBasis", r.costBasis, kNonNegative);
  v.number("accruedMarketDiscount", r.accruedMarketDiscount, kNonNegative);
  v.number("washSaleLossDisallowed", r.washSaleLossDisallowed, kNonNegative);
  v.strings("codes", r.codes);
  v.choice("term", r.term, {"short", "long", "ordinary"});
  v.boolean("covered", r.covered);
  v.number("federalWithholding", r.federalWithholding, kNonNegative);
}

template <class V>
void describeWinning(V& v, GamblingWinning& r) {
  v.text("payer", r.payer);
  v.number("winnings", r.winnings, kNonNegative);
  v.number("federalWithholding", r.federalWithholding, kNonNegative);
  v.text("dateWon", r.dateWon);
  v.choice("type", r.type, {"slot", "bingo", "keno", "poker", "lottery", "sports", "other"});
}

template <class V>
void describeVehicleLoan(V& v, VehicleLoanInterest& r) {
  v.text("vin", r.vin);
  v.number("interest", r.interest, kNonNegative);
  v.text("lender", r.lender);
}

template <class V>
void describeStudent(V& v, EducationStudent& r) {
  v.text("name", r.name);
  v.number("qualifiedExpenses", r.qualifiedExpenses, kNonNegative);
  v.boolean("isAOCEligible", r.isAOCEligible);
  v.number("yearsClaimedAOC", r.yearsClaimedAOC, kNonNegative);
}

template <class V>
void describe1099R(V& v, Distribution1099R& r) {
  v.text("payer", r.payer);
  v.number("grossDistribution", r.grossDistribution, kNonNegative);
  v.number("taxableAmount", r.taxableAmount, kNonNegative);
  v.text("distributionCode", r.distributionCode);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
  v.flag("isRothQualified", r.isRothQualified);
  v.flag("iraSepSimple", r.iraSepSimple);
}

template <class V>
void describeAsset(V& v, DepreciableAsset& r) {
  v.text("description", r.description);
  v.text("dateAcquired", r.dateAcquired);
  v.number("cost", r.cost, kNonNegative);
  v.choice("method", r.method, {"MACRS", "straight-line", "section179"});
  v.number("recoveryPeriod", r.recoveryPeriod, kPositive);
  v.choice("convention", r.convention, {"half-year", "mid-quarter", "mid-month"});
  v.number("priorDepreciation", r.priorDepreciation, kNonNegative);
  v.flag("section179Elected", r.section179Elected);
}

template <class V>
void describePropertySale(V& v, BusinessPropertySale& r) {
  v.text("description", r.description);
  v.text("dateAcquired", r.dateAcquired);
  v.text("dateSold", r.dateSold);
  v.number("proceeds", r.proceeds, kNonNegative);
  v.number("costBasis", r.costBasis, kNonNegative);
  v.number("accumulatedDepreciation", r.accumulatedDepreciation, kNonNegative);
  v.choice("propertyType", r.propertyType, {"1245", "1250", "1231"});
}

template <class V>
void describeVehicle(V& v, CleanVehicle& r) {
  v.boolean("isNew", r.isNew);
  v.number("vehiclePrice", r.vehiclePrice, kNonNegative);
  v.number("batteryCapacityKwh", r.batteryCapacityKwh, kNonNegative);
  v.boolean("meetsNorthAmericaAssembly", r.meetsNorthAmericaAssembly);
  v.flag("meetsCriticalMineralRequirement", r.meetsCriticalMineralRequirement);
  v.flag("meetsBatteryComponentRequirement", r.meetsBatteryComponentRequirement);
  v.flag("isVanSuvTruck", r.isVanSuvTruck);
  v.integer("modelYear", r.modelYear);
  v.flag("isNotOriginalOwner", r.isNotOriginalOwner);
}

template <class V>
void describeCommercialVehicle(V& v, CommercialCleanVehicle& r) {
  v.text("vin", r.vin);
  v.text("classification", r.classification);
  v.number("weightClassPounds", r.weightClassPounds, kNonNegative);
  v.number("basisOrIncrementalCost", r.basisOrIncrementalCost, kNonNegative);
  v.number("incrementalCostOverICE", r.incrementalCostOverICE, kNonNegative);
  v.choice("propulsion", r.propulsion, {"all-electric", "fuel-cell", "plug-in-hybrid"});
  v.text("placedInService", r.placedInService);
}

template <class V>
void describeScheduleR(V& v, ScheduleRInput& r) {
  v.boolean("isElderly", r.isElderly);
  v.boolean("isDisabled", r.isDisabled);
  v.flag("bothSpousesQualify", r.bothSpousesQualify);
  v.number("socialSecurityIncome", r.socialSecurityIncome, kNonNegative);
  v.number("pensionIncome", r.pensionIncome, kNonNegative);
}

template <class V>
void describeEmployee(V& v, HouseholdEmployee& r) {
  v.text("name", r.name);
  v.number("cashWages", r.cashWages, kNonNegative);
  v.number("federalIncomeTaxWithheld", r.federalIncomeTaxWithheld, kNonNegative);
}

template <class V>
void describeHousehold(V& v, HouseholdEmploymentInput& r) {
  v.list("employees", r.employees);
  v.number("highestQuarterCashWages", r.highestQuarterCashWages, kNonNegative);
  v.flag("paidAllStateUnemploymentContributions", r.paidAllStateUnemploymentContributions);
}

template <class V>
void describeEnergy(V& v, EnergyCredits& r) {
  v.number("solarElectric", r.solarElectric, kNonNegative);
  v.number("solarWaterHeating", r.solarWaterHeating, kNonNegative);
  v.number("smallWindEnergy", r.smallWindEnergy, kNonNegative);
  v.number("geothermalHeatPump", r.geothermalHeatPump, kNonNegative);
  v.number("batteryStorage", r.batteryStorage, kNonNegative);
  v.number("insulation", r.insulation, kNonNegative);
  v.number("windows", r.windows, kNonNegative);
  v.number("doors", r.doors, kNonNegative);
  v.number("heatPumps", r.heatPumps, kNonNegative);
  v.number("waterHeaters", r.waterHeaters, kNonNegative);
  v.number("biomassStove", r.biomassStove, kNonNegative);
  v.number("homeEnergyAudit", r.homeEnergyAudit, kNonNegative);
}

template <class V>
void describeInput(V& v, TaxComputationInput& r) {
  v.integer("taxYear", r.taxYear, kTaxYears);
  v.filingStatus("filingStatus", r.filingStatus);
  v.record("primary", r.primary);
  v.record("spouse", r.spouse);
  v.list("dependents", r.dependents);
  v.list("w2s", r.w2s);
  v.list("income1099Int", r.income1099Int);
  v.list("income1099Div", r.income1099Div);
  v.list("income1099NEC", r.income1099NEC);
  v.list("scheduleCBusinesses", r.scheduleCBusinesses);
  v.list("scheduleEProperties", r.scheduleEProperties);
  v.number("passThroughIncome", r.passThroughIncome);
  v.optionalList("scheduleK1s", r.scheduleK1s);
  v.flag("isRealEstateProfessional", r.isRealEstateProfessional);
  v.list("capitalGainTransactions", r.capitalGainTransactions);
  v.optionalList("form8949Sales", r.form8949Sales);
  v.optionalList("form1099BTransactions", r.form1099BTransactions);
  v.number("capitalLossCarryover", r.capitalLossCarryover, kNonNegative);
  v.optionalList("gamblingWinnings", r.gamblingWinnings);
  v.number("gamblingLossesItemized", r.gamblingLossesItemized, kNonNegative);
  v.number("qualifiedDividends", r.qualifiedDividends, kNonNegative);
  v.number("mortgageInterest", r.mortgageInterest, kNonNegative);
  v.number("propertyTaxes", r.propertyTaxes, kNonNegative);
  v.number("stateTaxesPaid", r.stateTaxesPaid, kNonNegative);
  v.number("charitableContributions", r.charitableContributions, kNonNegative);
  v.number("cashContributions", r.cashContributions, kNonNegative);
  v.number("noncashContributions", r.noncashContributions, kNonNegative);
  v.number("medicalExpenses", r.medicalExpenses, kNonNegative);
  v.choice("deductionMethod", r.deductionMethod, {"standard", "itemized"});
  v.number("hsaContributions", r.hsaContributions, kNonNegative);
  v.choice("hsaCoverageType", r.hsaCoverageType, {"self", "family"});
  v.number("hsaMonthsCovered", r.hsaMonthsCovered, kMonthsFromOne);
  v.number("hsaEmployerContributions", r.hsaEmployerContributions, kNonNegative);
  v.number("hsaDistributions", r.hsaDistributions, kNonNegative);
  v.number("hsaQualifiedExpenses", r.hsaQualifiedExpenses, kNonNegative);
  v.flag("isOver55", r.isOver55);
  v.number("amtAdjustments", r.amtAdjustments);
  v.number("studentLoanInterest", r.studentLoanInterest, kNonNegative);
  v.number("traditionalIRAContribution", r.traditionalIRAContribution, kNonNegative);
  v.number("estimatedTaxPaid", r.estimatedTaxPaid, kNonNegative);
  v.integer("childTaxCreditQualifying", r.childTaxCreditQualifying, kNonNegative);
  v.number("childcareExpenses", r.childcareExpenses, kNonNegative);
  v.number("childcareQualifyingPersons", r.childcareQualifyingPersons, kNonNegative);
  v.number("dependentCareBenefits", r.dependentCareBenefits, kNonNegative);
  v.number("spouseStudentOrDisabledMonths", r.spouseStudentOrDisabledMonths, kMonths);
  v.number("annualPremium", r.annualPremium, kNonNegative);
  v.number("annualSLCSP", r.annualSLCSP, kNonNegative);
  v.number("annualAdvancePTC", r.annualAdvancePTC, kNonNegative);
  v.number("householdSize", r.householdSize, kPositive);
  v.text("residentState", r.residentState);
  v.number("qualifiedTips", r.qualifiedTips, kNonNegative);
  v.number("qualifiedTipsInBusiness", r.qualifiedTipsInBusiness, kNonNegative);
  v.number("qualifiedOvertime", r.qualifiedOvertime, kNonNegative);
  v.number("qualifiedOvertime1099", r.qualifiedOvertime1099, kNonNegative);
  v.optionalList("vehicleLoans", r.vehicleLoans);
  v.number("acaMonthsCovered", r.acaMonthsCovered, kMonths);
  v.optionalList("educationStudents", r.educationStudents);
  v.optionalList("form1099RDistributions", r.form1099RDistributions);
  v.optionalList("depreciableAssets", r.depreciableAssets);
  v.number("section179Limit", r.section179Limit, kNonNegative);
  v.number("section179PhaseoutThreshold", r.section179PhaseoutThreshold, kNonNegative);
  v.number("totalBusinessIncome", r.totalBusinessIncome);
  v.optionalList("form4797Sales", r.form4797Sales);
  v.number("priorYearNonrecapturedSection1231Losses", r.priorYearNonrecapturedSection1231Losses, kNonNegative);
  v.optionalList("cleanVehicles", r.cleanVehicles);
  v.optionalList("commercialCleanVehicles", r.commercialCleanVehicles);
  v.record("scheduleR", r.scheduleR);
  v.record("householdEmployment", r.householdEmployment);
  v.number("socialSecurityBenefits", r.socialSecurityBenefits, kNonNegative);
  v.record("energyCredits", r.energyCredits);
  v.number("priorYearResidentialEnergyCarryforward", r.priorYearResidentialEnergyCarryforward, kNonNegative);
  v.selfEmployedHealthInsurance("selfEmployedHealthInsurance", r.selfEmployedHealthInsurance);
  v.number("qbiLossCarryforward", r.qbiLossCarryforward);
}

#define OMBREL_DESCRIBE(Type, function) \
  void describe(FromJson& v, Type& r) { \
    function(v, r);                     \
  }                                     \
  void describe(Validate& v, Type& r) { \
    function(v, r);                     \
  }                                     \
  void describe(ToJson& v, Type& r) {   \
    function(v, r);                     \
  }
OMBREL_DESCRIBE(Person, describePerson)
OMBREL_DESCRIBE(Dependent, describeDependent)
OMBREL_DESCRIBE(W2Entry, describeW2)
OMBREL_DESCRIBE(Interest1099, describeInterest)
OMBREL_DESCRIBE(Dividend1099, describeDividend)
OMBREL_DESCRIBE(Nec1099, describeNec)
OMBREL_DESCRIBE(HomeOfficeExpenseGroup, describeExpenseGroup)
OMBREL_DESCRIBE(HomeOfficeRecord, describeHomeOffice)
OMBREL_DESCRIBE(ScheduleCExpense, describeExpense)
OMBREL_DESCRIBE(ScheduleCBusiness, describeBusiness)
OMBREL_DESCRIBE(RentalProperty, describeRental)
OMBREL_DESCRIBE(ScheduleK1, describeK1)
OMBREL_DESCRIBE(CapitalGainTransaction, describeSale)
OMBREL_DESCRIBE(Form8949Sale, describe8949)
OMBREL_DESCRIBE(Form1099BTransaction, describe1099B)
OMBREL_DESCRIBE(GamblingWinning, describeWinning)
OMBREL_DESCRIBE(VehicleLoanInterest, describeVehicleLoan)
OMBREL_DESCRIBE(EducationStudent, describeStudent)
OMBREL_DESCRIBE(Distribution1099R, describe1099R)
OMBREL_DESCRIBE(DepreciableAsset, describeAsset)
OMBREL_DESCRIBE(BusinessPropertySale, describePropertySale)
OMBREL_DESCRIBE(CleanVehicle, describeVehicle)
OMBREL_DESCRIBE(CommercialCleanVehicle, describeCommercialVehicle)
OMBREL_DESCRIBE(ScheduleRInput, describeScheduleR)
OMBREL_DESCRIBE(HouseholdEmployee, describeEmployee)
OMBREL_DESCRIBE(HouseholdEmploymentInput, describeHousehold)
OMBREL_DESCRIBE(EnergyCredits, describeEnergy)
OMBREL_DESCRIBE(TaxComputationInput, describeInput)
#undef OMBREL_DESCRIBE

}  // namespace

Result<TaxComputationInput> parseComputationInput(const Json& input) {
  try {
    FromJson reader(input, "");
    TaxComputationInput record;
    describe(reader, record);
    return Result<TaxComputationInput>::success(std::move(record));
  } catch (const check::CheckFailure& failure) {
    return Result<TaxComputationInput>::failure(failure.message);
  }
}

namespace {

// Collects the keys a record describes, in order, without looking inside them.
class KeyLister {
 public:
  template <class... Rest>
  void number(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void integer(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void text(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class T>
  void choice(std::string_view key, T&, Choices) {
    add(key);
  }
  template <class... Rest>
  void boolean(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void flag(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void ssn(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void filingStatus(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void strings(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void record(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void list(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void optionalList(std::string_view key, Rest&&...) {
    add(key);
  }
  template <class... Rest>
  void selfEmployedHealthInsurance(std::string_view key, Rest&&...) {
    add(key);
  }
  void noOtherKeys() const {}

  std::vector<std::string> keys;

 private:
  void add(std::string_view key) { keys.emplace_back(key); }
};

}  // namespace

const std::vector<std::string>& computationInputKeys() {
  static const std::vector<std::string> keys = [] {
    KeyLister lister;
    TaxComputationInput record;
    describeInput(lister, record);
    return std::move(lister.keys);
  }();
  return keys;
}

Status validateComputationInput(const TaxComputationInput& input) {
  try {
    Validate validator("");
    describe(validator, const_cast<TaxComputationInput&>(input));  // Validate only reads
    return okStatus();
  } catch (const check::CheckFailure& failure) {
    return errorStatus(failure.message);
  }
}

Json toJson(const TaxComputationInput& input) {
  Json out;
  ToJson writer(out);
  describe(writer, const_cast<TaxComputationInput&>(input));  // ToJson only reads
  return out;
}

}  // namespace ombrel
