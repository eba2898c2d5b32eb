#include "engine/calculators/schedule_8812.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"
#include "engine/describe.h"

namespace ombrel {
namespace {

constexpr double kOtherDependentCredit = 500;           // IRC §24(h)(4)
constexpr double kPhaseoutStep = 1'000;                 // the reduction counts each started thousand, IRC §24(b)(1)
constexpr double kRefundableEarnedIncomeFloor = 2'500;  // IRC §24(d)(1)(B)(i)
constexpr double kRefundableEarnedIncomeRate = 0.15;    // IRC §24(d)(1)(B)(i)

}  // namespace

Schedule8812Result computeSchedule8812(const Schedule8812Input& input, const TaxRules& rules) {
  const ChildTaxCredit& ctc = rules.childTaxCredit;
  const double children = std::max(0, input.qualifyingChildren);
  const double others = std::max(0, input.otherDependents);
  Schedule8812Result result;
  LineItems& lines = result.lineItems;

  const double line1MaxCtc = children * ctc.maxCreditPerChild;
  lines.push_back({"8812-1", "Schedule 8812: maximum child tax credit before phaseout", line1MaxCtc});
  const double maxOdc = others * kOtherDependentCredit;

  // Only mfj has a threshold of its own; every other status uses the single one.
  const double threshold = ctc.phaseoutThreshold.forStatus(input.filingStatus);
  const double reduction = input.agi <= threshold ? 0 : std::ceil((input.agi - threshold) / kPhaseoutStep) * ctc.phaseoutRate;

  const double line5Ctc = std::max(0.0, line1MaxCtc - reduction);
  lines.push_back({"8812-5", "Schedule 8812: child tax credit after phaseout", line5Ctc});
  // The reduction reaches the other-dependent credit only once the child credit is used up.
  const double odc = std::max(0.0, maxOdc - std::max(0.0, reduction - line1MaxCtc));
  if (odc > 0) lines.push_back({"8812-6", "Schedule 8812: other dependents credit", odc});

  // A liability below zero cannot absorb credit; it is read as zero.
  const double liability = std::max(0.0, input.taxLiability);
  const double line12 = line5Ctc + odc;
  const double line14Used = std::min(line12, liability);
  // Line 16a: whatever the tax did not absorb, the other-dependent credit counting as used
  // first, so the child credit is what remains (IRC §24(d)(1), §24(h)(5)). It can only be
  // refunded up to the child credit itself.
  const double line16aUnused = std::min(line5Ctc, std::max(0.0, line12 - line14Used));
  const double earnedPart = std::max(0.0, input.earnedIncome - kRefundableEarnedIncomeFloor) * kRefundableEarnedIncomeRate;
  const double line13Actc = cents(std::min({line16aUnused, children * ctc.refundableMaxPerChild, earnedPart}));
  lines.push_back({"8812-13", "Schedule 8812: additional child tax credit (refundable)", line13Actc});

  const double total = cents(line14Used + line13Actc);
  lines.push_back({"8812-total", "Schedule 8812: total child and other dependent credits", total});

  result.output = {line5Ctc, line13Actc, odc, total};
  return result;
}

LineItems schedule8812PrintedLines(const Schedule8812Input& input, const Schedule8812Output& output, const TaxRules& rules) {
  const ChildTaxCredit& ctc = rules.childTaxCredit;
  const double children = std::max(0, input.qualifyingChildren);
  const double others = std::max(0, input.otherDependents);
  const double line5 = children * ctc.maxCreditPerChild;
  const double line7 = others * kOtherDependentCredit;
  const double threshold = ctc.phaseoutThreshold.forStatus(input.filingStatus);
  const double line10 = input.agi <= threshold ? 0 : std::ceil((input.agi - threshold) / kPhaseoutStep) * kPhaseoutStep;
  const double line11 = line10 / kPhaseoutStep * ctc.phaseoutRate;
  const double line12 = output.ctcAmount + output.odcAmount;
  const double line13 = std::max(0.0, input.taxLiability);
  const double line14 = std::min(line12, line13);
  LineItems lines = {{"S8812-1", "Schedule 8812: adjusted gross income", input.agi},
                     {"S8812-3", "Schedule 8812: AGI with excluded income added back", input.agi},
                     {"S8812-4", "Schedule 8812: qualifying children under 17 with an SSN", children},
                     {"S8812-5", "Schedule 8812: children times the per-child credit", line5},
                     {"S8812-6", "Schedule 8812: other dependents", others},
                     {"S8812-7", "Schedule 8812: other dependents times $500", line7},
                     {"S8812-8", "Schedule 8812: credits before the phase-out", line5 + line7},
                     {"S8812-9", "Schedule 8812: phase-out threshold", threshold},
                     {"S8812-10", "Schedule 8812: AGI over the threshold, rounded up to the next $1,000", line10},
                     {"S8812-11", "Schedule 8812: phase-out (5% of line 10)", line11},
                     {"S8812-12", "Schedule 8812: credits after the phase-out", line12},
                     {"S8812-13", "Schedule 8812: credit limit (tax before credits)", line13},
                     {"S8812-14", "Schedule 8812: child tax credit and credit for other dependents", line14}};
  const double line16a = std::min(output.ctcAmount, std::max(0.0, line12 - line14));
  if (line16a > 0 && children > 0) {
    const double line16b = children * ctc.refundableMaxPerChild;
    const double line19 = std::max(0.0, input.earnedIncome - kRefundableEarnedIncomeFloor);
    lines.push_back({"S8812-16a", "Schedule 8812: child tax credit the tax did not absorb", line16a});
    lines.push_back({"S8812-16b", "Schedule 8812: children times the refundable maximum", line16b});
    lines.push_back({"S8812-17", "Schedule 8812: smaller of lines 16a and 16b", std::min(line16a, line16b)});
    lines.push_back({"S8812-18a", "Schedule 8812: earned income", input.earnedIncome});
    lines.push_back({"S8812-19", "Schedule 8812: earned income over $2,500", line19});
    lines.push_back({"S8812-20", "Schedule 8812: 15% of line 19", cents(line19 * kRefundableEarnedIncomeRate)});
    lines.push_back({"S8812-27", "Schedule 8812: additional child tax credit", output.actcAmount});
  }
  return lines;
}

Json toJson(const Schedule8812Output& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
