#include "engine/calculators/schedule_8812.h"

#include <algorithm>
#include <cmath>

#include "core/money.h"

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

Json toJson(const Schedule8812Output& output) {
  return {{"ctcAmount", output.ctcAmount},
          {"actcAmount", output.actcAmount},
          {"odcAmount", output.odcAmount},
          {"totalCredit", output.totalCredit}};
}

}  // namespace ombrel
