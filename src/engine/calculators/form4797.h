#pragma once
// Form 4797: sales of business property — depreciation recapture, §1231 gains and losses and
// the §1231(c) lookback.

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/computation_input.h"
#include "engine/line_item.h"

namespace ombrel {

// One sale on its own, before the year's §1231 gains and losses are netted.
struct BusinessPropertySaleResult {
  std::string description;
  std::string dateAcquired;
  std::string dateSold;
  double proceeds = 0;       // gross sales price
  double costBasis = 0;      // cost or other basis
  double depreciation = 0;   // allowed or allowable
  std::string propertyType;  // "1245", "1250" or "1231"
  // A gain on §1245 or §1250 property is figured in Part III (its §1231 part reaches line 6);
  // every other sale is a row of line 2 in Part I.
  bool inPartThree = false;
  double adjustedBasis = 0;  // cost less accumulated depreciation
  double gainOrLoss = 0;
  double ordinaryIncomeRecapture = 0;  // §1245: the gain up to the depreciation taken
  double unrecaptured1250Gain = 0;     // §1250: the gain up to the depreciation taken (25 % band)
  double section1231Gain = 0;
  double ordinaryLoss = 0;  // the sale's loss, a magnitude
};

struct Form4797Output {
  std::vector<BusinessPropertySaleResult> saleResults;
  double ordinaryIncomeRecapture = 0;          // line 31
  double section1231Gain = 0;                  // net §1231 gain left after the lookback: long-term capital gain (line 9)
  double section1231OrdinaryFromLookback = 0;  // line 8: net gain taxed as ordinary because of prior losses
  double unrecaptured1250Gain = 0;             // of the net §1231 gain left after the lookback
  double ordinaryLoss = 0;                     // net §1231 loss of the year (line 11)
  double totalGainLoss = 0;
  double remainingNonrecaptured1231Losses = 0;  // prior losses not yet recaptured + this year's net loss
};

struct Form4797Result {
  Form4797Output output;
  // "4797-sale" per sale, "4797-18b" (the recapture of Part III, line 31), "4797-9"
  // [, "4797-loss", "4797-1231c", "4797-1250-unrecaptured"]; then the printed lines "4797-6",
  // "4797-7", "4797-8" (with prior losses), "4797-17" (lines 17 and 18b) and "4797-30" and
  // "4797-32" (with a Part III sale).
  LineItems lineItems;
};

// Pure; uses no year amounts. Each sale's gain is proceeds less adjusted basis; §1245 gain is
// ordinary up to the depreciation taken, the rest §1231 gain; §1250 and §1231 gain is all
// §1231 gain, the §1250 part up to the depreciation being unrecaptured §1250 gain. The year's
// §1231 gains and losses (every loss on business property counts) are netted: a net gain is
// first recharacterised as ordinary up to the nonrecaptured §1231 losses of the five prior
// years, the rest is long-term capital gain; a net loss is ordinary. Does not round.
Form4797Result computeForm4797(const std::vector<BusinessPropertySale>& sales,
                               std::optional<double> priorYearNonrecapturedSection1231Losses = std::nullopt);

// The JSON form of the record lists its fields in this order (engine/describe.h).
template <class V>
void describe(V& v, BusinessPropertySaleResult& r) {
  v.text("description", r.description);
  v.number("adjustedBasis", r.adjustedBasis);
  v.number("gainOrLoss", r.gainOrLoss);
  v.number("ordinaryIncomeRecapture", r.ordinaryIncomeRecapture);
  v.number("unrecaptured1250Gain", r.unrecaptured1250Gain);
  v.number("section1231Gain", r.section1231Gain);
  v.number("ordinaryLoss", r.ordinaryLoss);
}

template <class V>
void describe(V& v, Form4797Output& r) {
  v.list("saleResults", r.saleResults);
  v.number("ordinaryIncomeRecapture", r.ordinaryIncomeRecapture);
  v.number("section1231Gain", r.section1231Gain);
  v.number("section1231OrdinaryFromLookback", r.section1231OrdinaryFromLookback);
  v.number("unrecaptured1250Gain", r.unrecaptured1250Gain);
  v.number("ordinaryLoss", r.ordinaryLoss);
  v.number("totalGainLoss", r.totalGainLoss);
  v.number("remainingNonrecaptured1231Losses", r.remainingNonrecaptured1231Losses);
}

// The output under its record's key names.
Json toJson(const Form4797Output& output);

}  // namespace ombrel
