#include "engine/computation_result.h"

#include <cmath>
#include <cstdint>

namespace ombrel {

namespace {

// The result lists each business without its capped deduction (the form's own record has it).
Json recordJson(const Form8995Record& record) {
  Json out = toJson(record);
  for (Json& business : out["businesses"]) business.erase("deduction");
  return out;
}

Json recordJson(const ScheduleDOutput& d) {
  return {{"netCapitalGainOrLoss", d.netCapitalGainOrLoss},
          {"netLongTerm", d.netLongTerm},
          {"deductibleLoss", d.deductibleLoss},
          {"carryoverToNextYear", d.carryoverToNextYear},
          {"stCarryoverToNextYear", d.stCarryoverToNextYear},
          {"ltCarryoverToNextYear", d.ltCarryoverToNextYear}};
}

Json recordJson(const ScheduleK1Summary& k) {
  return {{"ordinaryBusinessIncome", k.ordinaryBusinessIncome},
          {"netRentalRealEstateIncome", k.netRentalRealEstateIncome},
          {"guaranteedPayments", k.guaranteedPayments},
          {"allowedRentalIncome", k.allowedRentalIncome},
          {"suspendedRentalLoss", k.suspendedRentalLoss},
          {"selfEmploymentEarnings", k.selfEmploymentEarnings},
          {"qualifiedBusinessIncome", k.qualifiedBusinessIncome},
          {"primarySelfEmploymentEarnings", k.primarySelfEmploymentEarnings},
          {"spouseSelfEmploymentEarnings", k.spouseSelfEmploymentEarnings}};
}

Json recordJson(const ScheduleHSummary& h) {
  return {{"socialSecurityTax", h.socialSecurityTax},
          {"medicareTax", h.medicareTax},
          {"additionalMedicareWithholding", h.additionalMedicareWithholding},
          {"federalIncomeTaxWithheld", h.federalIncomeTaxWithheld},
          {"futaWages", h.futaWages},
          {"futaTax", h.futaTax},
          {"totalHouseholdEmploymentTax", h.totalHouseholdEmploymentTax}};
}

Json recordJson(const Form4797Output& f) {
  return {{"ordinaryIncomeRecapture", f.ordinaryIncomeRecapture},
          {"section1231Gain", f.section1231Gain},
          {"section1231OrdinaryFromLookback", f.section1231OrdinaryFromLookback},
          {"unrecaptured1250Gain", f.unrecaptured1250Gain},
          {"ordinaryLoss", f.ordinaryLoss},
          {"totalGainLoss", f.totalGainLoss},
          {"remainingNonrecaptured1231Losses", f.remainingNonrecaptured1231Losses}};
}

}  // namespace

const LineItem* TaxComputationResult::findLine(const std::string& line) const {
  for (const LineItem& item : lineItems) {
    if (item.line == line) return &item;
  }
  return nullptr;
}

Json jsonAmount(double amount) {
  if (!std::isfinite(amount)) return Json();
  // 2^53: every whole number below it is exact in a double and in an int64.
  constexpr double kExactIntegerLimit = 9007199254740992.0;
  if (std::trunc(amount) == amount && std::fabs(amount) < kExactIntegerLimit) {
    return Json(static_cast<std::int64_t>(amount));
  }
  return Json(amount);
}

void normalizeJsonAmounts(Json& value) {
  if (value.is_number_float()) {
    value = jsonAmount(value.get<double>());
  } else if (value.is_structured()) {
    for (Json& element : value) normalizeJsonAmounts(element);
  }
}

Json toJson(const TaxComputationResult& result) {
  Json out = Json::object();
  out["form"] = result.form;
  out["lineItems"] = toJson(result.lineItems);
  out["totalTax"] = result.totalTax;
  out["totalPayments"] = result.totalPayments;
  out["refundOrOwed"] = result.refundOrOwed;
  out["agi"] = result.agi;
  out["taxableIncome"] = result.taxableIncome;
  out["isItemized"] = result.isItemized;
  out["rulesVersion"] = result.rulesVersion;
  if (result.scheduleC) out["scheduleC"] = toJson(*result.scheduleC);
  if (result.scheduleE) out["scheduleE"] = toJson(*result.scheduleE);
  if (result.scheduleSE) out["scheduleSE"] = toJson(*result.scheduleSE);
  if (result.scheduleD) out["scheduleD"] = recordJson(*result.scheduleD);
  if (result.amt) out["amt"] = *result.amt;
  if (result.niit) out["niit"] = *result.niit;
  if (result.qbi) out["qbi"] = *result.qbi;
  if (result.form8995) out["form8995"] = recordJson(*result.form8995);
  if (result.form7206) out["form7206"] = toJson(*result.form7206);
  if (result.hsa) {
    out["hsa"] = {{"deductibleContribution", result.hsa->deductibleContribution},
                  {"excessContribution", result.hsa->excessContribution}};
  }
  if (result.form8959AdditionalMedicareTax) out["form8959"] = {{"additionalMedicareTax", *result.form8959AdditionalMedicareTax}};
  if (result.scheduleK1) out["scheduleK1"] = recordJson(*result.scheduleK1);
  if (result.form8582) {
    out["form8582"] = {{"netPassiveIncome", result.form8582->netPassiveIncome},
                       {"totalLossPool", result.form8582->totalLossPool},
                       {"allowedLoss", result.form8582->allowedLoss},
                       {"carryforwardToNextYear", result.form8582->carryforwardToNextYear}};
  }
  if (result.scheduleH) out["scheduleH"] = recordJson(*result.scheduleH);
  if (result.form4562) {
    out["form4562"] = {{"totalSection179", result.form4562->totalSection179},
                       {"totalMacrsDepreciation", result.form4562->totalMacrsDepreciation},
                       {"totalDepreciation", result.form4562->totalDepreciation}};
  }
  if (result.form4797) out["form4797"] = recordJson(*result.form4797);
  if (result.cleanVehicleCredit) out["cleanVehicleCredit"] = *result.cleanVehicleCredit;
  if (result.scheduleRCredit) out["scheduleRCredit"] = *result.scheduleRCredit;
  if (result.scheduleB) {
    out["scheduleB"] = {{"totalInterest", result.scheduleB->totalInterest},
                        {"totalDividends", result.scheduleB->totalDividends},
                        {"isRequired", result.scheduleB->isRequired}};
  }
  if (result.schedule8812) {
    out["schedule8812"] = {{"ctcAmount", result.schedule8812->ctcAmount},
                           {"actcAmount", result.schedule8812->actcAmount},
                           {"odcAmount", result.schedule8812->odcAmount},
                           {"totalCredit", result.schedule8812->totalCredit}};
  }
  if (result.form1099R) {
    out["form1099R"] = toJson(*result.form1099R);
  }
  if (result.energyCredits) out["energyCredits"] = *result.energyCredits;
  if (result.unusedCleanEnergyCarryforward) out["unusedCleanEnergyCarryforward"] = *result.unusedCleanEnergyCarryforward;
  if (result.homeOfficeDeduction) out["homeOfficeDeduction"] = *result.homeOfficeDeduction;
  normalizeJsonAmounts(out);
  return out;
}

}  // namespace ombrel
