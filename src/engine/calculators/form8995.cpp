#include "engine/calculators/form8995.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"
#include "engine/describe.h"

namespace ombrel {
namespace {

// The wage and property limitation, IRC §199A(b)(2)(B): the greater of 50 % of W-2 wages, or
// 25 % of W-2 wages plus 2.5 % of the unadjusted basis of qualified property.
constexpr double kWageOnlyShare = 0.5;
constexpr double kWageShareWithProperty = 0.25;
constexpr double kPropertyShare = 0.025;

}  // namespace

Form8995Record computeForm8995(const std::vector<QbiItem>& items, std::optional<double> qbiLossCarryforward,
                               double taxableIncomeBeforeQBI, double netCapitalGainPlusQD, FilingStatus filingStatus,
                               const TaxRules& rules) {
  Form8995Record record;
  const double rate = rules.qbiDeductionRate;
  const QbiLimit& limit = rules.qbiLimitation.forStatus(filingStatus);

  for (const QbiItem& item : items) {
    QbiBusinessResult business;
    business.item = item;
    business.item.grossQBI = cents(item.grossQBI);
    business.item.seTaxDeductionShare = cents(item.seTaxDeductionShare);
    business.item.sehiDeductionShare = cents(item.sehiDeductionShare);
    business.item.seRetirementShare = cents(item.seRetirementShare);
    business.item.w2Wages = cents(item.w2Wages);
    business.item.ubiaQualifiedProperty = cents(item.ubiaQualifiedProperty);
    business.qbi = cents(business.item.grossQBI - business.item.seTaxDeductionShare - business.item.sehiDeductionShare -
                         business.item.seRetirementShare);
    business.ubia = business.item.ubiaQualifiedProperty;
    record.businesses.push_back(std::move(business));
  }

  double total = 0;
  for (const QbiBusinessResult& b : record.businesses) total += b.qbi;
  record.line2TotalQBI = cents(total);
  const double carryforward = qbiLossCarryforward.value_or(0.0);
  record.line3Carryforward = carryforward == 0 ? 0.0 : -std::abs(cents(carryforward));
  record.line4TotalQBI = cents(record.line2TotalQBI + record.line3Carryforward);
  record.line11TaxableIncomeBeforeQBI = cents(taxableIncomeBeforeQBI);
  record.line12NetCapitalGain = cents(std::max(0.0, netCapitalGainPlusQD));
  record.line13TaxableIncomeLimitBase = std::max(0.0, cents(record.line11TaxableIncomeBeforeQBI - record.line12NetCapitalGain));
  record.line14TaxableIncomeLimit = cents(record.line13TaxableIncomeLimitBase * rate);

  if (record.line4TotalQBI <= 0) {
    // A net loss: no deduction, and the loss reduces next year's QBI (IRC §199A(c)(2)).
    record.line16CarryforwardToNextYear = record.line4TotalQBI + 0.0;
    record.carryforwardToNextYear = std::abs(record.line16CarryforwardToNextYear);
    return record;
  }

  // The year's losses (and last year's carryforward) reduce each profitable business's QBI in
  // proportion to its share of the positive QBI (Form 8995-A Schedule C).
  double positive = 0;
  double negative = record.line3Carryforward;
  for (const QbiBusinessResult& b : record.businesses) (b.qbi > 0 ? positive : negative) += b.qbi;
  const double excess = record.line11TaxableIncomeBeforeQBI - limit.threshold;

  double deductions = 0;
  for (QbiBusinessResult& b : record.businesses) {
    if (b.qbi <= 0 || positive <= 0) continue;
    const double netted = cents(b.qbi + negative * b.qbi / positive);
    const double component = cents(netted * rate);
    const double wages = b.item.w2Wages;
    const double cap = cents(std::max(kWageOnlyShare * wages, kWageShareWithProperty * wages + kPropertyShare * b.ubia));
    double deduction = component;
    if (excess <= 0) {
      deduction = component;
    } else if (excess >= limit.phaseInRange) {
      deduction = std::min(component, cap);
    } else {
      // Inside the phase-in range only the matching fraction of the cut applies (Form 8995-A
      // Part III); phaseInRange is positive here because 0 < excess < phaseInRange.
      deduction = cents(component - cents(std::max(0.0, component - cap) * excess / limit.phaseInRange));
    }
    b.deductionBeforeCap = component;
    b.wageUbiaCap = cap;
    b.deduction = deduction;
    deductions += deduction;
  }
  record.line5QbiComponent = cents(deductions);
  record.line15QbiDeduction = cents(std::min(record.line5QbiComponent, record.line14TaxableIncomeLimit));
  return record;
}

Json toJson(const Form8995Record& record) {
  return described::JsonWriter::write(record);
}

}  // namespace ombrel
