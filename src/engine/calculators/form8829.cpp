#include "engine/calculators/form8829.h"

#include <algorithm>
#include <array>

#include "core/money.h"

namespace ombrel {
namespace {

// First-year depreciation of a home office placed in service in month 1 to 12: the 39-year
// nonresidential real property percentages, mid-month convention (IRS Publication 946,
// Table A-7a). The office is depreciated as nonresidential property even though the home is
// residential (Form 8829 instructions, line 41).
constexpr std::array<double, 12> kFirstYearPercentByMonth = {2.461, 2.247, 2.033, 1.819, 1.605, 1.391,
                                                             1.177, 0.963, 0.749, 0.535, 0.321, 0.107};
// Every later full year of the 39-year recovery period.
constexpr double kFullYearPercent = 2.564;

double amount(const std::optional<double>& value) {
  return value.value_or(0.0);
}

double fromGroup(const std::optional<HomeOfficeExpenseGroup>& group, std::optional<double> HomeOfficeExpenseGroup::*field) {
  return group ? amount((*group).*field) : 0.0;
}

// One Form 8829 expense row split into its direct column (a) and indirect column (b). Writers
// store the same amount several ways: inside the `direct`/`indirect` groups, as a flat key
// prefixed with direct or indirect, or (for shared household costs) un-prefixed. All count.
struct ExpenseRow {
  double direct = 0;
  double indirect = 0;
};

ExpenseRow casualtyLosses(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::casualtyLosses) + amount(r.directCasualtyLosses),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::casualtyLosses) + amount(r.indirectCasualtyLosses) +
              amount(r.casualtyLosses)};
}

ExpenseRow mortgageInterest(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::mortgageInterest) + amount(r.directMortgageInterest),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::mortgageInterest) + amount(r.indirectMortgageInterest) +
              amount(r.mortgageInterest)};
}

ExpenseRow realEstateTaxes(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::realEstateTaxes) + amount(r.directRealEstateTaxes),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::realEstateTaxes) + amount(r.indirectRealEstateTaxes) +
              amount(r.realEstateTaxes)};
}

ExpenseRow excessMortgageInterest(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::excessMortgageInterest) + amount(r.directExcessMortgageInterest),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::excessMortgageInterest) + amount(r.indirectExcessMortgageInterest) +
              amount(r.excessMortgageInterest)};
}

ExpenseRow excessRealEstateTaxes(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::excessRealEstateTaxes) + amount(r.directExcessRealEstateTaxes),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::excessRealEstateTaxes) + amount(r.indirectExcessRealEstateTaxes) +
              amount(r.excessRealEstateTaxes)};
}

ExpenseRow insurance(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::insurance) + amount(r.directInsurance),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::insurance) + amount(r.indirectInsurance) + amount(r.insurance)};
}

ExpenseRow rent(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::rent) + amount(r.directRent),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::rent) + amount(r.indirectRent) + amount(r.rent)};
}

// Repairs come spelled `repairs` and `repairsAndMaintenance`; both count.
ExpenseRow repairs(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::repairs) +
              fromGroup(r.direct, &HomeOfficeExpenseGroup::repairsAndMaintenance) + amount(r.directRepairsAndMaintenance),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::repairs) +
              fromGroup(r.indirect, &HomeOfficeExpenseGroup::repairsAndMaintenance) + amount(r.indirectRepairsAndMaintenance) +
              amount(r.repairs) + amount(r.repairsAndMaintenance)};
}

ExpenseRow utilities(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::utilities) + amount(r.directUtilities),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::utilities) + amount(r.indirectUtilities) + amount(r.utilities)};
}

// Other expenses come spelled `other` and `otherExpenses`; both count.
ExpenseRow otherExpenses(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::other) + fromGroup(r.direct, &HomeOfficeExpenseGroup::otherExpenses) +
              amount(r.directOtherExpenses),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::other) + fromGroup(r.indirect, &HomeOfficeExpenseGroup::otherExpenses) +
              amount(r.indirectOtherExpenses) + amount(r.otherExpenses)};
}

ExpenseRow excessCasualtyLosses(const HomeOfficeRecord& r) {
  return {fromGroup(r.direct, &HomeOfficeExpenseGroup::excessCasualtyLosses) + amount(r.directExcessCasualtyLosses),
          fromGroup(r.indirect, &HomeOfficeExpenseGroup::excessCasualtyLosses) + amount(r.indirectExcessCasualtyLosses) +
              amount(r.excessCasualtyLosses)};
}

// Lines 36 to 42: the business part of the home's depreciation, unless the user gave the
// year's depreciation outright.
double homeDepreciation(const HomeOfficeRecord& r, double businessFraction) {
  if (r.depreciation) return cents(*r.depreciation);
  if (!r.adjustedBasis && !r.fairMarketValue) return 0;
  // Depreciation starts from the smaller of the adjusted basis and the value when the home
  // was first used for business (line 36).
  const double basis = std::min(r.adjustedBasis.value_or(*r.fairMarketValue), r.fairMarketValue.value_or(*r.adjustedBasis));
  const double building = std::max(0.0, cents(basis - amount(r.land)));
  const double businessPart = cents(building * businessFraction);
  double rate = kFullYearPercent;
  if (r.depreciationPercentage) {
    rate = *r.depreciationPercentage;
  } else if (r.monthPlacedInService && *r.monthPlacedInService >= 1 && *r.monthPlacedInService <= 12) {
    rate = kFirstYearPercentByMonth[static_cast<std::size_t>(*r.monthPlacedInService - 1)];
  }
  return cents(businessPart * rate / 100.0);
}

}  // namespace

HomeOfficeOutput computeForm8829(const HomeOfficeRecord& record, double tentativeProfit, std::optional<double> businessArea) {
  HomeOfficeOutput out;
  out.method = "regular";
  const double profit = cents(tentativeProfit);
  const double priorOperating = cents(amount(record.priorYearOperatingCarryover));
  const double priorCasualtyDepreciation = cents(amount(record.priorYearCasualtyDepreciationCarryover));

  const double totalArea = amount(record.totalHomeSqFt);
  const double area = businessArea ? *businessArea : record.businessUseSqFt.value_or(amount(record.businessSqFt));
  // Without both areas the business-use percentage is unknown: nothing is deducted this year
  // and the carryovers wait for a year with a complete record. (A missing total is not taken
  // as 1 square foot, which would make the percentage the office area times 100.)
  if (area <= 0 || totalArea <= 0) {
    out.line15Limit = std::max(0.0, profit);
    out.line28Limit = out.line15Limit;
    out.operatingCarryoverToNextYear = priorOperating;
    out.casualtyDepreciationCarryoverToNextYear = priorCasualtyDepreciation;
    return out;
  }
  // An office cannot use more than the whole home.
  out.businessUsePercentage = std::min(100.0, cents(area / totalArea * 100.0));
  const double fraction = out.businessUsePercentage / 100.0;

  // Tier 1 (lines 9 to 14): allowed in full, they would be deductible on Schedule A anyway.
  const ExpenseRow casualty = casualtyLosses(record);
  const ExpenseRow mortgage = mortgageInterest(record);
  const ExpenseRow taxes = realEstateTaxes(record);
  const double directTier1 = cents(casualty.direct + mortgage.direct + taxes.direct);
  const double indirectTier1 = cents(casualty.indirect + mortgage.indirect + taxes.indirect);
  out.tier1Deduction = cents(directTier1 + cents(indirectTier1 * fraction));
  out.line15Limit = std::max(0.0, cents(profit - out.tier1Deduction));

  // Tier 2 (lines 16 to 28): operating expenses, limited to the profit left.
  const ExpenseRow excessMortgage = excessMortgageInterest(record);
  const ExpenseRow excessTaxes = excessRealEstateTaxes(record);
  const ExpenseRow insure = insurance(record);
  const ExpenseRow rentPaid = rent(record);
  const ExpenseRow repair = repairs(record);
  const ExpenseRow utility = utilities(record);
  const ExpenseRow other = otherExpenses(record);
  const double directTier2 = cents(excessMortgage.direct + excessTaxes.direct + insure.direct + rentPaid.direct + repair.direct +
                                   utility.direct + other.direct);
  const double indirectTier2 = cents(excessMortgage.indirect + excessTaxes.indirect + insure.indirect + rentPaid.indirect +
                                     repair.indirect + utility.indirect + other.indirect);
  out.tier2TotalOperating = cents(directTier2 + cents(indirectTier2 * fraction) + priorOperating);
  out.tier2Deduction = cents(std::min(out.line15Limit, out.tier2TotalOperating));
  out.line28Limit = std::max(0.0, cents(out.line15Limit - out.tier2Deduction));

  // Tier 3 (lines 29 to 34): excess casualty losses and depreciation, last.
  const ExpenseRow excessCasualty = excessCasualtyLosses(record);
  const double casualtyPart = cents(excessCasualty.direct + cents(excessCasualty.indirect * fraction));
  out.allowableDepreciation = homeDepreciation(record, fraction);
  out.tier3TotalCasualtyDepreciation = cents(casualtyPart + out.allowableDepreciation + priorCasualtyDepreciation);
  out.tier3Deduction = cents(std::min(out.line28Limit, out.tier3TotalCasualtyDepreciation));

  out.deduction = cents(out.tier1Deduction + cents(out.tier2Deduction + out.tier3Deduction));
  out.operatingCarryoverToNextYear = std::max(0.0, cents(out.tier2TotalOperating - out.tier2Deduction));
  out.casualtyDepreciationCarryoverToNextYear = std::max(0.0, cents(out.tier3TotalCasualtyDepreciation - out.tier3Deduction));
  return out;
}

Json toJson(const HomeOfficeOutput& output) {
  Json out = {
      {"deduction", output.deduction}, {"businessUsePercentage", output.businessUsePercentage}, {"method", output.method}};
  if (output.method == "regular") {
    out["tier1Deduction"] = output.tier1Deduction;
    out["line15Limit"] = output.line15Limit;
    out["tier2TotalOperating"] = output.tier2TotalOperating;
    out["tier2Deduction"] = output.tier2Deduction;
    out["line28Limit"] = output.line28Limit;
    out["allowableDepreciation"] = output.allowableDepreciation;
    out["tier3TotalCasualtyDepreciation"] = output.tier3TotalCasualtyDepreciation;
    out["tier3Deduction"] = output.tier3Deduction;
  }
  out["operatingCarryoverToNextYear"] = output.operatingCarryoverToNextYear;
  out["casualtyDepreciationCarryoverToNextYear"] = output.casualtyDepreciationCarryoverToNextYear;
  return out;
}

}  // namespace ombrel
