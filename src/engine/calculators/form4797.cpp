#include "engine/calculators/form4797.h"
#include "engine/describe.h"

#include <algorithm>
#include <cmath>

namespace ombrel {

Form4797Result computeForm4797(const std::vector<BusinessPropertySale>& sales,
                               std::optional<double> priorYearNonrecapturedSection1231Losses) {
  Form4797Result result;
  Form4797Output& out = result.output;
  LineItems& lines = result.lineItems;

  double recapture = 0;
  double gains1231 = 0;
  double losses = 0;
  double unrecaptured1250 = 0;
  double partThreeGain = 0, partThreeSection1231 = 0;
  for (const BusinessPropertySale& sale : sales) {
    BusinessPropertySaleResult r;
    r.description = sale.description;
    r.dateAcquired = sale.dateAcquired;
    r.dateSold = sale.dateSold;
    r.proceeds = sale.proceeds;
    r.costBasis = sale.costBasis;
    r.depreciation = sale.accumulatedDepreciation;
    r.propertyType = sale.propertyType;
    r.adjustedBasis = sale.costBasis - sale.accumulatedDepreciation;
    r.gainOrLoss = sale.proceeds - r.adjustedBasis;
    const double gain = r.gainOrLoss;
    if (gain < 0) {
      r.ordinaryLoss = -gain;
    } else if (sale.propertyType == "1245") {
      // Personal property: all depreciation taken comes back as ordinary income (IRC §1245).
      r.ordinaryIncomeRecapture = std::min(gain, sale.accumulatedDepreciation);
      r.section1231Gain = std::max(0.0, gain - r.ordinaryIncomeRecapture);
    } else if (sale.propertyType == "1250") {
      // Real property depreciated straight line has no ordinary recapture; the gain up to the
      // depreciation is taxed at up to 25 % (IRC §1(h)(6)).
      r.section1231Gain = gain;
      r.unrecaptured1250Gain = std::min(gain, sale.accumulatedDepreciation);
    } else {
      r.section1231Gain = gain;
    }
    r.inPartThree = gain > 0 && (sale.propertyType == "1245" || sale.propertyType == "1250");
    if (r.inPartThree) {
      partThreeGain += gain;
      partThreeSection1231 += r.section1231Gain;
    }
    recapture += r.ordinaryIncomeRecapture;
    gains1231 += r.section1231Gain;
    losses += r.ordinaryLoss;
    unrecaptured1250 += r.unrecaptured1250Gain;
    lines.push_back({"4797-sale", "Form 4797: " + sale.description + " gain/loss", r.gainOrLoss});
    out.saleResults.push_back(r);
  }

  // Line 7: the year's §1231 gains and losses are combined (IRC §1231(a)); a net gain is
  // long-term capital gain, a net loss ordinary. A loss on business property held more than a
  // year is a §1231 loss whatever its recapture class.
  const double net1231 = gains1231 - losses;
  const double gain = std::max(0.0, net1231);
  const double ordinaryLoss = std::max(0.0, -net1231);
  // Line 8: net §1231 losses of the five prior years turn as much of this year's net gain into
  // ordinary income (IRC §1231(c)).
  const double prior = std::abs(priorYearNonrecapturedSection1231Losses.value_or(0.0));
  const double lookback = std::min(gain, prior);
  // The recharacterised part comes out of the unrecaptured §1250 gain first (IRS Notice 97-59).
  const double unrecapturedLeft = std::max(0.0, std::min(unrecaptured1250, gain) - lookback);

  out.ordinaryIncomeRecapture = recapture;
  out.section1231Gain = gain - lookback;
  out.section1231OrdinaryFromLookback = lookback;
  out.unrecaptured1250Gain = unrecapturedLeft;
  out.ordinaryLoss = ordinaryLoss;
  out.totalGainLoss = recapture + lookback + (gain - lookback) - ordinaryLoss;
  // This year's net loss joins the losses a later year's gain must recapture.
  out.remainingNonrecaptured1231Losses = prior - lookback + ordinaryLoss;

  lines.push_back({"4797-18b", "Form 4797: total ordinary income from recapture", recapture});
  lines.push_back({"4797-9", "Form 4797: total Section 1231 gain", gain - lookback});
  if (ordinaryLoss > 0) lines.push_back({"4797-loss", "Form 4797: total ordinary loss", ordinaryLoss});
  if (lookback > 0) {
    lines.push_back({"4797-1231c", "Form 4797: §1231(c) lookback recharacterization (ordinary from prior losses)", lookback});
  }
  if (unrecapturedLeft > 0) {
    lines.push_back(
        {"4797-1250-unrecaptured", "Form 4797: unrecaptured §1250 gain (max 25% rate per IRC §1(h)(6))", unrecapturedLeft});
  }

  // The form's own lines. Part III adds up the gains on §1245 and §1250 property (line 30), their
  // recapture (line 31) and the rest (line 32, which joins Part I on line 6); line 7 nets
  // Part I; lines 11 to 13 are the ordinary loss, the lookback and the recapture, and line 17
  // (and 18b, Schedule 1 line 4) adds them.
  if (partThreeGain > 0) {
    lines.push_back({"4797-30", "Form 4797 line 30: total gains of the Part III properties", partThreeGain});
    lines.push_back({"4797-32", "Form 4797 line 32: Part III gain that is section 1231 gain", partThreeSection1231});
    lines.push_back({"4797-6", "Form 4797 line 6: section 1231 gain from Part III", partThreeSection1231});
  }
  lines.push_back({"4797-7", "Form 4797 line 7: net section 1231 gain or (loss)", net1231});
  if (net1231 > 0 && prior > 0) {
    lines.push_back({"4797-8", "Form 4797 line 8: nonrecaptured net section 1231 losses from prior years", prior});
  }
  lines.push_back(
      {"4797-17", "Form 4797 line 17: ordinary gain or (loss) (Schedule 1 line 4)", recapture + lookback - ordinaryLoss});
  return result;
}

Json toJson(const Form4797Output& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
