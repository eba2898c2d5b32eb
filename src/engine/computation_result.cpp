#include "engine/computation_result.h"

#include <cmath>
#include <cstdint>

#include "engine/describe.h"
#include "engine/describe_text.h"

namespace ombrel {

namespace {

// Form 8582's loss pool: current and prior losses of every passive activity.
double totalLossPool(const Form8582Output& form) {
  double pool = 0;
  for (const PassiveActivityResult& activity : form.activityResults) pool += activity.totalLossPool;
  return pool;
}

}  // namespace

template <class V>
void describe(V& v, TaxComputationResult& r) {
  v.text("form", r.form);
  v.list("lineItems", r.lineItems);
  v.number("totalTax", r.totalTax);
  v.number("totalPayments", r.totalPayments);
  v.number("refundOrOwed", r.refundOrOwed);
  v.number("agi", r.agi);
  v.number("taxableIncome", r.taxableIncome);
  v.boolean("isItemized", r.isItemized);
  v.text("rulesVersion", r.rulesVersion);
  v.record("scheduleC", r.scheduleC);
  v.record("scheduleE", r.scheduleE);
  v.record("scheduleSE", r.scheduleSE);
  v.record("scheduleD", r.scheduleD, [](auto& w, ScheduleDOutput& d) {
    w.number("netCapitalGainOrLoss", d.netCapitalGainOrLoss);
    w.number("netLongTerm", d.netLongTerm);
    w.number("deductibleLoss", d.deductibleLoss);
    w.number("carryoverToNextYear", d.carryoverToNextYear);
    w.number("stCarryoverToNextYear", d.stCarryoverToNextYear);
    w.number("ltCarryoverToNextYear", d.ltCarryoverToNextYear);
  });
  v.number("amt", r.amt);
  v.number("niit", r.niit);
  v.number("qbi", r.qbi);
  v.record("form8995", r.form8995, [](auto& w, Form8995Record& f) { describeForm8995(w, f, false); });
  v.record("form7206", r.form7206);
  v.record("hsa", r.hsa);
  v.record("form8959", r.form8959AdditionalMedicareTax, [](auto& w, double& tax) { w.number("additionalMedicareTax", tax); });
  v.record("scheduleK1", r.scheduleK1, [&r](auto& w, K1SummaryOutput& k) {
    w.number("ordinaryBusinessIncome", k.ordinaryBusinessIncome);
    w.number("netRentalRealEstateIncome", k.netRentalRealEstateIncome);
    w.number("guaranteedPayments", k.guaranteedPayments);
    w.number("allowedRentalIncome", r.k1AllowedRentalIncome);
    w.number("suspendedRentalLoss", r.k1SuspendedRentalLoss);
    w.number("selfEmploymentEarnings", k.selfEmploymentEarnings);
    w.number("qualifiedBusinessIncome", k.qualifiedBusinessIncome);
    w.number("primarySelfEmploymentEarnings", k.primarySelfEmploymentEarnings);
    w.number("spouseSelfEmploymentEarnings", k.spouseSelfEmploymentEarnings);
  });
  v.record("form8582", r.form8582, [&r](auto& w, Form8582Output& f) {
    w.number("netPassiveIncome", f.netPassiveIncome);
    w.number("totalLossPool", totalLossPool(f));
    w.number("allowedLoss", f.totalAllowedLoss);
    w.number("carryforwardToNextYear", r.rentalLossCarryforward);
  });
  v.record("scheduleH", r.scheduleH);
  v.record("form4562", r.form4562, [](auto& w, Form4562Output& f) {
    w.number("totalSection179", f.totalSection179);
    w.number("totalMacrsDepreciation", f.totalMacrsDepreciation);
    w.number("totalDepreciation", f.totalDepreciation);
  });
  v.record("form4797", r.form4797, [](auto& w, Form4797Output& f) {
    w.number("ordinaryIncomeRecapture", f.ordinaryIncomeRecapture);
    w.number("section1231Gain", f.section1231Gain);
    w.number("section1231OrdinaryFromLookback", f.section1231OrdinaryFromLookback);
    w.number("unrecaptured1250Gain", f.unrecaptured1250Gain);
    w.number("ordinaryLoss", f.ordinaryLoss);
    w.number("totalGainLoss", f.totalGainLoss);
    w.number("remainingNonrecaptured1231Losses", f.remainingNonrecaptured1231Losses);
  });
  v.number("cleanVehicleCredit", r.cleanVehicleCredit);
  v.number("scheduleRCredit", r.scheduleRCredit);
  v.record("scheduleB", r.scheduleB, [](auto& w, ScheduleBOutput& b) {
    w.number("totalInterest", b.totalInterest);
    w.number("totalDividends", b.totalDividends);
    w.boolean("isRequired", b.isRequired);
  });
  v.record("schedule8812", r.schedule8812);
  v.record("form1099R", r.form1099R);
  v.number("energyCredits", r.energyCredits);
  v.number("unusedCleanEnergyCarryforward", r.unusedCleanEnergyCarryforward);
  v.number("homeOfficeDeduction", r.homeOfficeDeduction);
}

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
  Json out = described::JsonWriter::write(result);
  normalizeJsonAmounts(out);
  return out;
}

namespace {

// The amounts as toJson writes them: whole amounts as integers.
struct ResultAmounts {
  static Json number(double value) { return jsonAmount(value); }
  static void normalize(Json& value) { normalizeJsonAmounts(value); }
};

}  // namespace

void appendDocumentText(std::string& out, const TaxComputationResult& result, unsigned indent) {
  described::JsonTextWriter<ResultAmounts>::write(out, result, indent);
}

}  // namespace ombrel
