#include "engine/calculators/form4562.h"
#include "engine/describe.h"

#include <algorithm>
#include <charconv>
#include <span>

namespace ombrel {
namespace {

// MACRS percentages, half-year convention, by recovery year from 1 (IRS Publication 946,
// Table A-1).
constexpr double kThreeYear[] = {33.33, 44.45, 14.81, 7.41};
constexpr double kFiveYear[] = {20.00, 32.00, 19.20, 11.52, 11.52, 5.76};
constexpr double kSevenYear[] = {14.29, 24.49, 17.49, 12.49, 8.93, 8.92, 8.93, 4.46};
constexpr double kTenYear[] = {10.00, 18.00, 14.40, 11.52, 9.22, 7.37, 6.55, 6.55, 6.56, 6.55, 3.28};
constexpr double kFifteenYear[] = {5.00, 9.50, 8.55, 7.70, 6.93, 6.23, 5.90, 5.90,
                                   5.91, 5.90, 5.91, 5.90, 5.91, 5.90, 5.91, 2.95};
constexpr double kTwentyYear[] = {3.750, 7.219, 6.677, 6.177, 5.713, 5.285, 4.888, 4.522, 4.462, 4.461, 4.462,
                                  4.461, 4.462, 4.461, 4.462, 4.461, 4.462, 4.461, 4.462, 4.461, 2.231};

std::span<const double> macrsTable(double recoveryPeriod) {
  if (recoveryPeriod == 3) return kThreeYear;
  if (recoveryPeriod == 5) return kFiveYear;
  if (recoveryPeriod == 7) return kSevenYear;
  if (recoveryPeriod == 10) return kTenYear;
  if (recoveryPeriod == 15) return kFifteenYear;
  if (recoveryPeriod == 20) return kTwentyYear;
  return {};
}

// The four-digit year that begins an ISO date; 0 when there is none.
int yearOf(const std::string& date) {
  int year = 0;
  if (date.size() < 4) return 0;
  const auto [end, ec] = std::from_chars(date.data(), date.data() + 4, year);
  return ec == std::errc() && end == date.data() + 4 ? year : 0;
}

// Straight line with the half-year convention: half a year's share in the first year and in
// the year after the period ends, a full share in between.
double straightLine(double amount, double period, int recoveryYear) {
  if (period <= 0 || recoveryYear < 1 || recoveryYear > period + 1) return 0;
  const double yearly = amount / period;
  if (recoveryYear == 1 || recoveryYear == period + 1) return yearly / 2;
  return yearly;
}

double depreciation(double amount, const DepreciableAsset& asset, int recoveryYear) {
  if (amount <= 0) return 0;
  if (asset.method != "straight-line") {
    const std::span<const double> table = macrsTable(asset.recoveryPeriod);
    if (!table.empty()) {
      if (recoveryYear < 1 || static_cast<std::size_t>(recoveryYear) > table.size()) return 0;
      return amount * table[static_cast<std::size_t>(recoveryYear - 1)] / 100.0;
    }
  }
  return straightLine(amount, asset.recoveryPeriod, recoveryYear);
}

bool electsSection179(const DepreciableAsset& asset) {
  return asset.section179Elected || asset.method == "section179";
}

// The tax year less the year acquired, plus one; 0 when the acquisition year cannot be read.
int recoveryYearOf(const DepreciableAsset& asset, int taxYear) {
  const int acquired = yearOf(asset.dateAcquired);
  return acquired > 0 ? taxYear - acquired + 1 : 0;
}

}  // namespace

Form4562Result computeForm4562(const std::vector<DepreciableAsset>& assets, std::optional<double> section179Limit,
                               std::optional<double> section179PhaseoutThreshold, std::optional<double> totalBusinessIncome,
                               int taxYear) {
  Form4562Result result;
  Form4562Output& out = result.output;

  // Lines 1 to 11: the limit shrinks by elected cost above the threshold, and the deduction
  // cannot exceed business income (IRC §179(b)(1)-(3)).
  double elected = 0;
  for (const DepreciableAsset& asset : assets) {
    if (electsSection179(asset) && recoveryYearOf(asset, taxYear) == 1) elected += std::max(0.0, asset.cost);
  }
  const double limit = section179Limit.value_or(kDefaultSection179Limit);
  const double threshold = section179PhaseoutThreshold.value_or(kDefaultSection179PhaseoutThreshold);
  const double limitAfterPhaseout = std::max(0.0, limit - std::max(0.0, elected - threshold));
  const double room = totalBusinessIncome ? std::min(limitAfterPhaseout, *totalBusinessIncome) : limitAfterPhaseout;

  double used = 0;
  double depreciationTotal = 0;
  for (const DepreciableAsset& asset : assets) {
    DepreciationAssetResult r{asset.description, asset.method, 0, 0, 0};
    if (asset.cost > 0) {
      const int recoveryYear = recoveryYearOf(asset, taxYear);
      double rest = asset.cost;
      if (electsSection179(asset)) {
        // Section 179 is a deduction of the year the asset is placed in service only (IRC
        // §179(a)). In a later year the amount expensed then is not on record; the asset is
        // taken as fully expensed, so it neither expenses nor depreciates again. A partly
        // expensed asset is entered as the expensed part and a MACRS asset for the rest.
        if (recoveryYear == 1) {
          r.section179Deduction = std::min(asset.cost, std::max(0.0, room - used));
          used += r.section179Deduction;
        }
        rest = recoveryYear == 1 ? asset.cost - r.section179Deduction : 0.0;
      }
      r.macrsDepreciation = depreciation(rest, asset, recoveryYear);
      r.currentYearDepreciation = r.section179Deduction + r.macrsDepreciation;
      depreciationTotal += r.macrsDepreciation;
      if (r.currentYearDepreciation > 0) {
        result.lineItems.push_back(
            {"4562-asset", "Form 4562: " + asset.description + " depreciation", r.currentYearDepreciation});
      }
    }
    out.assetResults.push_back(r);
  }

  out.totalSection179 = used;
  out.totalMacrsDepreciation = depreciationTotal;
  out.totalDepreciation = used + depreciationTotal;
  if (used > 0) result.lineItems.push_back({"4562-179", "Form 4562: Section 179 expense deduction", used});
  if (depreciationTotal > 0) {
    result.lineItems.push_back({"4562-macrs", "Form 4562: Total MACRS depreciation", depreciationTotal});
  }
  result.lineItems.push_back({"4562-total", "Form 4562: Total depreciation and amortization", out.totalDepreciation});
  return result;
}

Json toJson(const Form4562Output& output) {
  return described::JsonWriter::write(output);
}

}  // namespace ombrel
