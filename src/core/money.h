#pragma once
// Money is a double number of US dollars. Rounding happens only where a rule says so.

#include <cmath>

namespace ombrel {

// The nearest whole number of cents, halves rounded toward +infinity, computed on the binary
// value: cents(1.005) is 1 because 1.005 * 100 is 100.49999999999999 in binary. Written as
// floor plus an explicit comparison instead of floor(v + 0.5), which rounds 0.49999999999999994
// up through the addition itself.
inline double cents(double amount) {
  const double scaled = amount * 100.0;
  if (!std::isfinite(scaled)) return amount;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1.0;
  return whole / 100.0 + 0.0;  // + 0.0 turns -0 into 0
}

// Whole dollars, the same half-up rule; the forms print amounts this way.
inline double wholeDollars(double amount) {
  if (!std::isfinite(amount)) return amount;
  double whole = std::floor(amount);
  if (amount - whole >= 0.5) whole += 1.0;
  return whole + 0.0;
}

}  // namespace ombrel
