#include "engine/computation_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/computation_input_validation.h"
#include "engine/describe.h"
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

// A social security number: text in the form XXX-XX-XXXX (hyphens optional).
struct SsnKind {
  static std::string read(const Json& value, const std::string& path) {
    std::string text = check::string(value, path);
    validate(text, path);
    return text;
  }
  static Json write(const std::string& text) { return text; }
  static void validate(const std::string& text, const std::string& path) {
    if (!isSsn(text)) check::fail(path, kSsnFormatMessage);
  }
};

// One of "single", "mfj", "mfs", "hoh".
struct FilingStatusKind {
  static FilingStatus read(const Json& value, const std::string& path) {
    return *parseFilingStatus(check::oneOf(value, path, {"single", "mfj", "mfs", "hoh"}));
  }
  static Json write(FilingStatus status) { return filingStatusName(status); }
  static void validate(FilingStatus, const std::string&) {}
};

// A plain amount of premiums, or {premiums, planBusiness}: the form is kept when written back.
struct SelfEmployedHealthInsuranceKind {
  static SelfEmployedHealthInsurance read(const Json& value, const std::string& path) {
    SelfEmployedHealthInsurance result;
    if (value.is_number()) {
      result.premiums = check::inRange(check::number(value, path), path, kNonNegative);
      result.isPlainAmount = true;
    } else if (value.is_object()) {
      described::JsonReader child(value, path);
      child.number("premiums", result.premiums, kNonNegative);
      child.integer("planBusiness", result.planBusiness, kNonNegative);
      child.noOtherKeys();
    } else {
      check::fail(path, "expected a number or an object");
    }
    return result;
  }
  static Json write(const SelfEmployedHealthInsurance& value) {
    if (value.isPlainAmount) return value.premiums;
    Json object = Json::object();
    object["premiums"] = value.premiums;
    if (value.planBusiness) object["planBusiness"] = *value.planBusiness;
    return object;
  }
  static void validate(const SelfEmployedHealthInsurance& value, const std::string& path) {
    if (value.isPlainAmount) {
      described::RecordChecker::checkNumber(path, value.premiums, kNonNegative);
      return;
    }
    described::RecordChecker::checkNumber(check::join(path, "premiums"), value.premiums, kNonNegative);
    if (value.planBusiness) check::inRange(*value.planBusiness, check::join(path, "planBusiness"), kNonNegative);
  }
};

}  // namespace

// Each record lists its fields once, in describe() (engine/describe.h): the same list reads
// and checks JSON, checks a record already in memory and writes it back.

namespace {

template <class V>
void personFields(V& v, std::string& firstName, std::string& lastName, std::string& ssn, std::string& dateOfBirth, bool& isOver65,
                  bool& isBlind) {
  v.text("firstName", firstName);
  v.text("lastName", lastName);
  v.value("ssn", ssn, SsnKind{});
  v.text("dateOfBirth", dateOfBirth);
  v.flag("isOver65", isOver65);
  v.flag("isBlind", isBlind);
}

}  // namespace

template <class V>
void describe(V& v, Person& r) {
  personFields(v, r.firstName, r.lastName, r.ssn, r.dateOfBirth, r.isOver65, r.isBlind);
}

template <class V>
void describe(V& v, Dependent& r) {
  personFields(v, r.firstName, r.lastName, r.ssn, r.dateOfBirth, r.isOver65, r.isBlind);
  v.text("relationship", r.relationship);
  v.number("monthsLived", r.monthsLived);
  v.flag("isFullTimeStudent", r.isFullTimeStudent);
  v.flag("isDisabled", r.isDisabled);
}

template <class V>
void describe(V& v, W2Entry& r) {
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
void describe(V& v, Interest1099& r) {
  v.text("payer", r.payer);
  v.number("interest", r.interest, kNonNegative);
  v.number("earlyWithdrawalPenalty", r.earlyWithdrawalPenalty, kNonNegative);
  v.number("usBondInterest", r.usBondInterest, kNonNegative);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
  v.number("taxExemptInterest", r.taxExemptInterest, kNonNegative);
}

template <class V>
void describe(V& v, Dividend1099& r) {
  v.text("payer", r.payer);
  v.number("ordinaryDividends", r.ordinaryDividends, kNonNegative);
  v.number("qualifiedDividends", r.qualifiedDividends, kNonNegative);
  v.number("capitalGainDist", r.capitalGainDist, kNonNegative);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
}

template <class V>
void describe(V& v, Nec1099& r) {
  v.text("payer", r.payer);
  v.number("nonemployeeCompensation", r.nonemployeeCompensation, kNonNegative);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
}

template <class V>
void describe(V& v, HomeOfficeExpenseGroup& r) {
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
void describe(V& v, HomeOfficeRecord& r) {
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
void describe(V& v, ScheduleCExpense& r) {
  v.text("line", r.line);
  v.number("amount", r.amount, kNonNegative);
}

template <class V>
void describe(V& v, ScheduleCBusiness& r) {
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
void describe(V& v, RentalProperty& r) {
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
void describe(V& v, ScheduleK1& r) {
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
void describe(V& v, CapitalGainTransaction& r) {
  v.text("description", r.description);
  v.text("dateAcquired", r.dateAcquired);
  v.text("dateSold", r.dateSold);
  v.number("proceeds", r.proceeds, kNonNegative);
  v.number("costBasis", r.costBasis, kNonNegative);
  v.boolean("isShortTerm", r.isShortTerm);
}

template <class V>
void describe(V& v, Form8949Sale& r) {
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
void describe(V& v, Form1099BTransaction& r) {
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
void describe(V& v, GamblingWinning& r) {
  v.text("payer", r.payer);
  v.number("winnings", r.winnings, kNonNegative);
  v.number("federalWithholding", r.federalWithholding, kNonNegative);
  v.text("dateWon", r.dateWon);
  v.choice("type", r.type, {"slot", "bingo", "keno", "poker", "lottery", "sports", "other"});
}

template <class V>
void describe(V& v, VehicleLoanInterest& r) {
  v.text("vin", r.vin);
  v.number("interest", r.interest, kNonNegative);
  v.text("lender", r.lender);
}

template <class V>
void describe(V& v, EducationStudent& r) {
  v.text("name", r.name);
  v.number("qualifiedExpenses", r.qualifiedExpenses, kNonNegative);
  v.boolean("isAOCEligible", r.isAOCEligible);
  v.number("yearsClaimedAOC", r.yearsClaimedAOC, kNonNegative);
}

template <class V>
void describe(V& v, Distribution1099R& r) {
  v.text("payer", r.payer);
  v.number("grossDistribution", r.grossDistribution, kNonNegative);
  v.number("taxableAmount", r.taxableAmount, kNonNegative);
  v.text("distributionCode", r.distributionCode);
  v.number("fedWithholding", r.fedWithholding, kNonNegative);
  v.flag("isRothQualified", r.isRothQualified);
  v.flag("iraSepSimple", r.iraSepSimple);
  v.flag("isSpouse", r.isSpouse);
}

template <class V>
void describe(V& v, DepreciableAsset& r) {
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
void describe(V& v, BusinessPropertySale& r) {
  v.text("description", r.description);
  v.text("dateAcquired", r.dateAcquired);
  v.text("dateSold", r.dateSold);
  v.number("proceeds", r.proceeds, kNonNegative);
  v.number("costBasis", r.costBasis, kNonNegative);
  v.number("accumulatedDepreciation", r.accumulatedDepreciation, kNonNegative);
  v.choice("propertyType", r.propertyType, {"1245", "1250", "1231"});
}

template <class V>
void describe(V& v, CleanVehicle& r) {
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
void describe(V& v, CommercialCleanVehicle& r) {
  v.text("vin", r.vin);
  v.text("classification", r.classification);
  v.number("weightClassPounds", r.weightClassPounds, kNonNegative);
  v.number("basisOrIncrementalCost", r.basisOrIncrementalCost, kNonNegative);
  v.number("incrementalCostOverICE", r.incrementalCostOverICE, kNonNegative);
  v.choice("propulsion", r.propulsion, {"all-electric", "fuel-cell", "plug-in-hybrid"});
  v.text("placedInService", r.placedInService);
}

template <class V>
void describe(V& v, ScheduleRInput& r) {
  v.boolean("isElderly", r.isElderly);
  v.boolean("isDisabled", r.isDisabled);
  v.flag("bothSpousesQualify", r.bothSpousesQualify);
  v.number("socialSecurityIncome", r.socialSecurityIncome, kNonNegative);
  v.number("pensionIncome", r.pensionIncome, kNonNegative);
}

template <class V>
void describe(V& v, HouseholdEmployee& r) {
  v.text("name", r.name);
  v.number("cashWages", r.cashWages, kNonNegative);
  v.number("federalIncomeTaxWithheld", r.federalIncomeTaxWithheld, kNonNegative);
}

template <class V>
void describe(V& v, HouseholdEmploymentInput& r) {
  v.list("employees", r.employees);
  v.number("highestQuarterCashWages", r.highestQuarterCashWages, kNonNegative);
  v.flag("paidAllStateUnemploymentContributions", r.paidAllStateUnemploymentContributions);
}

template <class V>
void describe(V& v, EnergyCredits& r) {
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
void describe(V& v, TaxComputationInput& r) {
  v.integer("taxYear", r.taxYear, kTaxYears);
  v.value("filingStatus", r.filingStatus, FilingStatusKind{});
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
  v.flag("livedApartFromSpouse", r.livedApartFromSpouse);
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
  v.value("selfEmployedHealthInsurance", r.selfEmployedHealthInsurance, SelfEmployedHealthInsuranceKind{});
  v.number("qbiLossCarryforward", r.qbiLossCarryforward);
}

Result<TaxComputationInput> parseComputationInput(const Json& input) {
  try {
    described::JsonReader reader(input, "");
    TaxComputationInput record;
    describe(reader, record);
    return Result<TaxComputationInput>::success(std::move(record));
  } catch (const check::CheckFailure& failure) {
    return Result<TaxComputationInput>::failure(failure.message);
  }
}

const std::vector<std::string>& computationInputKeys() {
  static const std::vector<std::string> keys = [] {
    described::KeyLister lister;
    TaxComputationInput record;
    describe(lister, record);
    return std::move(lister.keys);
  }();
  return keys;
}

Status validateComputationInput(const TaxComputationInput& input) {
  try {
    described::RecordChecker::checkRecord(input);
    return okStatus();
  } catch (const check::CheckFailure& failure) {
    return errorStatus(failure.message);
  }
}

Json toJson(const TaxComputationInput& input) {
  return described::JsonWriter::write(input);
}

}  // namespace ombrel
