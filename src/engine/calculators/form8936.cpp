#include "engine/calculators/form8936.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/money.h"

namespace ombrel {
namespace {

constexpr double kMinBatteryKwh = 7;  // IRC §30D(d)(1)(F), also for used vehicles
// New vehicles, IRC §30D: 3,750 for each of the two sourcing requirements, at most 7,500, and
// a manufacturer's suggested retail price cap that depends on the body type.
constexpr double kCriticalMineralsCredit = 3'750;
constexpr double kBatteryComponentsCredit = 3'750;
constexpr double kMaxNewCredit = 7'500;
constexpr double kPriceCapVanSuvTruck = 80'000;
constexpr double kPriceCapOther = 55'000;
// Modified AGI limits for a new vehicle, IRC §30D(f)(10): head of household has its own.
constexpr double kNewMagiLimitMfj = 300'000;
constexpr double kNewMagiLimitHoh = 225'000;
constexpr double kNewMagiLimitOther = 150'000;
// Used vehicles, IRC §25E: modified AGI limits, 30 % of the price up to 4,000, a 25,000 price
// cap and a model year at least two years before the year of purchase.
constexpr double kUsedMagiLimitMfj = 150'000;
constexpr double kUsedMagiLimitHoh = 112'500;
constexpr double kUsedMagiLimitOther = 75'000;
constexpr double kUsedCreditRate = 0.30;
constexpr double kUsedMaxCredit = 4'000;
constexpr double kUsedPriceCap = 25'000;
constexpr int kUsedMinModelYearAge = 2;
// Commercial vehicles, IRC §45W: 15 % of basis for a plug-in hybrid, 30 % otherwise, capped by
// gross vehicle weight.
constexpr double kCommercialRateHybrid = 0.15;
constexpr double kCommercialRateElectric = 0.30;
constexpr double kCommercialWeightBoundary = 14'000;  // pounds
constexpr double kCommercialCapLight = 7'500;
constexpr double kCommercialCapHeavy = 40'000;
// Public Law 119-21 ended all three credits for vehicles acquired after September 30, 2025
// (termination dates added to IRC §30D, §25E and §45W); a later acquisition year gets nothing.
constexpr int kLastAcquisitionYear = 2025;
constexpr const char* kCreditsEndedReason =
    "Clean vehicle credits ended for vehicles acquired after September 30, 2025 (Public Law 119-21)";

// Digits with up to `maxDecimals` decimals, trailing zeros trimmed, locale-independent.
std::string plainNumber(double value, int maxDecimals) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, maxDecimals);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

double newMagiLimit(FilingStatus status) {
  if (status == FilingStatus::Mfj) return kNewMagiLimitMfj;
  if (status == FilingStatus::Hoh) return kNewMagiLimitHoh;
  return kNewMagiLimitOther;
}

double usedMagiLimit(FilingStatus status) {
  if (status == FilingStatus::Mfj) return kUsedMagiLimitMfj;
  if (status == FilingStatus::Hoh) return kUsedMagiLimitHoh;
  return kUsedMagiLimitOther;
}

std::string money(double amount) {
  return "$" + formatAmountForReason(amount);
}

// The credit for one personal vehicle, or the reason it has none; `hasLine` is set when the
// vehicle passed every test and so has a line on the form, even a zero one.
struct ConsumerOutcome {
  double credit = 0;
  std::string reason;
  bool hasLine = false;
};

ConsumerOutcome consumerCredit(const ConsumerCleanVehicle& claim, int acquisitionYear) {
  const CleanVehicle& v = claim.vehicle;
  if (acquisitionYear > kLastAcquisitionYear) return {0, kCreditsEndedReason, false};
  if (v.batteryCapacityKwh < kMinBatteryKwh) {
    return {0, "Battery capacity " + plainNumber(v.batteryCapacityKwh, 3) + " kWh is below the 7 kWh minimum", false};
  }
  if (v.isNew) {
    const double limit = newMagiLimit(claim.filingStatus);
    if (claim.magi > limit) return {0, "MAGI " + money(claim.magi) + " exceeds limit of " + money(limit), false};
    const double cap = v.isVanSuvTruck.value_or(false) ? kPriceCapVanSuvTruck : kPriceCapOther;
    if (v.vehiclePrice > cap) {
      return {0, "Vehicle price " + money(v.vehiclePrice) + " exceeds MSRP limit of " + money(cap), false};
    }
    if (!v.meetsNorthAmericaAssembly) return {0, "Vehicle does not meet North America final assembly requirement", false};
    double credit = 0;
    if (v.meetsCriticalMineralRequirement.value_or(false)) credit += kCriticalMineralsCredit;
    if (v.meetsBatteryComponentRequirement.value_or(false)) credit += kBatteryComponentsCredit;
    return {std::min(credit, kMaxNewCredit), "", true};
  }
  const double limit = usedMagiLimit(claim.filingStatus);
  if (claim.magi > limit) return {0, "MAGI " + money(claim.magi) + " exceeds used vehicle limit of " + money(limit), false};
  if (v.vehiclePrice > kUsedPriceCap) {
    return {0, "Used EV sales price " + money(v.vehiclePrice) + " exceeds $25,000 limit (IRC §25E(b)(1)(B))", false};
  }
  if (v.modelYear && *v.modelYear > acquisitionYear - kUsedMinModelYearAge) {
    return {0,
            "Model year " + std::to_string(*v.modelYear) + " must be at least 2 years before acquisition year " +
                std::to_string(acquisitionYear) + " (IRC §25E(b)(1)(A))",
            false};
  }
  if (v.isNotOriginalOwner.has_value() && !*v.isNotOriginalOwner) {
    return {0, "Used EV credit requires original use began with a person other than the buyer (IRC §25E(b)(1)(C))", false};
  }
  return {std::min(kUsedMaxCredit, kUsedCreditRate * std::max(0.0, v.vehiclePrice)), "", true};
}

std::string commercialLabel(const CommercialCleanVehicle& v, std::size_t position) {
  const std::string base = "Commercial Vehicle " + std::to_string(position);
  if (v.classification && !v.classification->empty()) return base + " (" + *v.classification + ")";
  if (v.vin && !v.vin->empty()) return base + " (VIN " + *v.vin + ")";
  return base;
}

}  // namespace

std::string formatAmountForReason(double amount) {
  std::string text = plainNumber(amount, 2);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point);
  for (std::size_t i = whole.size(); i > 3; i -= 3) whole.insert(i - 3, ",");
  return (negative ? "-" : "") + whole + fraction;
}

CleanVehicleCreditResult computeCleanVehicleCredits(const CleanVehicleCreditInput& input) {
  CleanVehicleCreditResult result;
  CleanVehicleCreditOutput& out = result.output;
  LineItems& lines = result.lineItems;

  for (std::size_t i = 0; i < input.vehicles.size(); ++i) {
    const ConsumerCleanVehicle& claim = input.vehicles[i];
    const std::string position = std::to_string(i + 1);
    const ConsumerOutcome outcome = consumerCredit(claim, input.acquisitionYear);
    out.vehicleCredits.push_back({"Vehicle " + position, outcome.credit, outcome.reason});
    out.consumerCreditTotal += outcome.credit;
    if (!outcome.hasLine) continue;
    if (claim.vehicle.isNew) {
      lines.push_back(
          {"8936-" + position + "-new", "Form 8936: new clean vehicle credit (Vehicle " + position + ")", outcome.credit});
    } else {
      lines.push_back(
          {"8936-" + position + "-used", "Form 8936: used clean vehicle credit (Vehicle " + position + ")", outcome.credit});
    }
  }

  for (std::size_t i = 0; i < input.commercialCleanVehicles.size(); ++i) {
    const CommercialCleanVehicle& v = input.commercialCleanVehicles[i];
    const std::string label = commercialLabel(v, i + 1);
    if (input.acquisitionYear > kLastAcquisitionYear) {
      out.commercialCredits.push_back({label, 0, kCreditsEndedReason});
      continue;
    }
    if (v.basisOrIncrementalCost <= 0) {
      out.commercialCredits.push_back({label, 0, "Basis or incremental cost must be positive"});
      continue;
    }
    const double rate = v.propulsion == "plug-in-hybrid" ? kCommercialRateHybrid : kCommercialRateElectric;
    const double cap = v.weightClassPounds < kCommercialWeightBoundary ? kCommercialCapLight : kCommercialCapHeavy;
    double credit = std::min(v.basisOrIncrementalCost * rate, cap);
    // The credit is also limited to the extra cost over a comparable combustion vehicle.
    if (v.incrementalCostOverICE) credit = std::min(credit, std::max(0.0, *v.incrementalCostOverICE));
    credit = cents(credit);
    out.commercialCredits.push_back({label, credit, ""});
    out.commercialCreditTotal += credit;
    lines.push_back(
        {"8936-comm-" + std::to_string(i + 1), "Form 8936 §45W: commercial clean vehicle credit (" + label + ")", credit});
  }

  out.totalCredit = out.consumerCreditTotal + out.commercialCreditTotal;
  if (out.commercialCreditTotal > 0) {
    lines.push_back({"8936-comm-total", "Form 8936 §45W: total commercial clean vehicle credit", out.commercialCreditTotal});
  }
  lines.push_back({"8936-total", "Form 8936: total clean vehicle credit", out.totalCredit});
  return result;
}

}  // namespace ombrel
