#include "engine/calculators/schedule_d.h"
#include "engine/describe.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ombrel {
namespace {

// Net capital losses reduce ordinary income by at most this much a year (IRC §1211(b)).
constexpr double kCapitalLossLimit = 3'000;

}  // namespace

ScheduleDResult computeScheduleD(const std::vector<CapitalGainTransaction>& transactions,
                                 std::optional<double> priorYearShortTermCarryover,
                                 std::optional<double> priorYearLongTermCarryover, std::optional<double> priorYearCarryover,
                                 double capitalGainDistributions, const std::vector<Form8949Row>& form8949) {
  ScheduleDResult result;
  ScheduleDOutput& out = result.output;
  LineItems& lines = result.lineItems;

  for (const CapitalGainTransaction& t : transactions) {
    const double gain = t.proceeds - t.costBasis;
    if (t.isShortTerm) {
      (gain >= 0 ? out.shortTermGain : out.shortTermLoss) += std::abs(gain);
      lines.push_back({"D-1", "Schedule D (short-term): " + t.description, gain});
    } else {
      (gain >= 0 ? out.longTermGain : out.longTermLoss) += std::abs(gain);
      lines.push_back({"D-8", "Schedule D (long-term): " + t.description, gain});
    }
  }
  for (const Form8949Row& row : form8949) {
    const bool shortTerm = row.isShortTerm();
    if (shortTerm) {
      (row.gain >= 0 ? out.shortTermGain : out.shortTermLoss) += std::abs(row.gain);
    } else {
      (row.gain >= 0 ? out.longTermGain : out.longTermLoss) += std::abs(row.gain);
    }
    lines.push_back({"D-" + std::string(scheduleDLineOfBox(row.box)),
                     std::string("Schedule D (") + (shortTerm ? "short" : "long") + "-term, Form 8949 box " + row.box +
                         "): " + row.description,
                     row.gain});
  }
  out.form8949 = form8949;

  if (capitalGainDistributions > 0) {
    out.longTermGain += capitalGainDistributions;
    lines.push_back({"D-13", "Schedule D: capital gain distributions", capitalGainDistributions});
  }

  // Carryovers are losses by nature; one entered with a minus sign is still a loss.
  std::optional<double> shortCarry = priorYearShortTermCarryover;
  if (!shortCarry && !priorYearLongTermCarryover) shortCarry = priorYearCarryover;
  out.shortTermLoss += std::abs(shortCarry.value_or(0.0));
  out.longTermLoss += std::abs(priorYearLongTermCarryover.value_or(0.0));

  out.netShortTerm = out.shortTermGain - out.shortTermLoss;
  out.netLongTerm = out.longTermGain - out.longTermLoss;
  out.netCapitalGainOrLoss = out.netShortTerm + out.netLongTerm;
  lines.push_back({"D-7", "Schedule D: net short-term capital gain (loss)", out.netShortTerm});
  lines.push_back({"D-15", "Schedule D: net long-term capital gain (loss)", out.netLongTerm});
  lines.push_back({"D-16", "Schedule D: net capital gain (loss)", out.netCapitalGainOrLoss});

  if (out.netCapitalGainOrLoss < 0) {
    out.deductibleLoss = std::min(kCapitalLossLimit, -out.netCapitalGainOrLoss);
    // Each term's loss left after the other term's gains; the deduction uses short-term loss
    // first, and whatever is not deducted keeps its character (Capital Loss Carryover
    // Worksheet, Schedule D instructions).
    const double shortLeft = std::max(0.0, std::max(0.0, -out.netShortTerm) - std::max(0.0, out.netLongTerm));
    const double longLeft = std::max(0.0, std::max(0.0, -out.netLongTerm) - std::max(0.0, out.netShortTerm));
    const double shortUsed = std::min(shortLeft, out.deductibleLoss);
    const double longUsed = std::min(longLeft, std::max(0.0, out.deductibleLoss - shortUsed));
    out.stCarryoverToNextYear = shortLeft - shortUsed;
    out.ltCarryoverToNextYear = longLeft - longUsed;
    lines.push_back({"D-21", "Schedule D: deductible capital loss (limited to $3,000)", -out.deductibleLoss});
    if (out.stCarryoverToNextYear > 0) {
      lines.push_back(
          {"D-carryover-ST", "Schedule D: short-term capital loss carryover to next year", out.stCarryoverToNextYear});
    }
    if (out.ltCarryoverToNextYear > 0) {
      lines.push_back({"D-carryover-LT", "Schedule D: long-term capital loss carryover to next year", out.ltCarryoverToNextYear});
    }
  }
  out.carryoverToNextYear = out.stCarryoverToNextYear + out.ltCarryoverToNextYear;
  return result;
}

Json toJson(const ScheduleDOutput& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
