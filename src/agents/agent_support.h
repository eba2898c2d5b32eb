#pragma once
// Helpers shared by the review agents: number texts for messages, ages, the sums the rules
// read from the input and the default year's parameters.
//
// The agents read the default year's rules (defaultRules()) whatever the year of the return:
// their thresholds describe current planning advice, and the return's own year serves only
// to compute ages.

#include <optional>
#include <string>

#include "engine/computation_input.h"
#include "engine/tax_rules.h"

namespace ombrel::agents {

// --- Number texts ---------------------------------------------------------------------------
// Every rounding below works on the binary value, with halves going away from zero.

// US-English with thousands separators and up to three decimals: 1234.5 -> "1,234.5".
std::string amount(double value);
// Fixed decimals without separators: fixed(-71.5, 2) -> "-71.50".
std::string fixed(double value, int decimals);
// Rounded to a whole number (halves up), no separators: 4102.5 -> "4103".
std::string whole(double value);
// Rounded to a whole number (halves up), with separators: 12345.6 -> "12,346".
std::string rounded(double value);
// The shortest text that reads back to the same number: -250.5 -> "-250.5".
std::string plain(double value);
// A ratio as a percentage with one decimal: 0.4567 -> "45.7".
std::string percent1(double ratio);

// Halves toward +infinity, on the binary value.
double roundHalfUp(double value);

// "MFJ", "SINGLE", "MFS", "HOH".
std::string statusUpper(FilingStatus status);

// --- Dates and ages ----------------------------------------------------------------------------

struct BirthDate {
  int year = 0;
  int month = 0;  // 1 to 12
};

// Reads "YYYY-MM-DD" (a time part after the date is ignored); nothing for any other text.
std::optional<BirthDate> parseBirthDate(const std::string& text);
// Tax year minus the birth year; nothing without a readable date.
std::optional<int> ageInYear(const std::string& dateOfBirth, int taxYear);
// True when the person is 70 1/2 or older by the end of the year: older than 70 at year end, or
// turning 70 in a month from January to June.
bool reachesSeventyAndAHalf(const std::string& dateOfBirth, int taxYear);

// --- Sums over the input -----------------------------------------------------------------------

double value(const std::optional<double>& amount);  // 0 when absent
double totalWages(const TaxComputationInput& input);
double totalNec(const TaxComputationInput& input);
double totalInterest(const TaxComputationInput& input);
double totalOrdinaryDividends(const TaxComputationInput& input);
double totalCapitalGainDistributions(const TaxComputationInput& input);
// cashContributions + noncashContributions + charitableContributions.
double totalCharity(const TaxComputationInput& input);
// Cash gifts: cashContributions when present, else charitableContributions.
double cashGifts(const TaxComputationInput& input);

// The home-office area of a business: the home-office record's businessUseSqFt, else its
// businessSqFt, else the business's homeOfficeSqFt, else 0.
double homeOfficeArea(const ScheduleCBusiness& business);

// Two or more businesses with a home-office area, listed as: "Studio" (200 sq ft) and "Shop"
// (150 sq ft). Nothing with fewer than two.
struct SharedHomeOffices {
  std::string list;
  double totalSqFt = 0;
};
std::optional<SharedHomeOffices> sharedHomeOffices(const TaxComputationInput& input);

// The five deduction fields the round-number tests look at, in this order: charitable
// contributions, mortgage interest, property taxes, state taxes, medical expenses.
struct RoundNumberCount {
  int present = 0;  // present and above 0
  int round = 0;    // of those, exact multiples of 1,000
};
RoundNumberCount countRoundDeductions(const TaxComputationInput& input);

// --- Deductions --------------------------------------------------------------------------------

double saltCap(FilingStatus status);  // the default year's cap, capMFS for "mfs"
// Mortgage interest + SALT up to the cap + charity + medical expenses above 7.5 % of AGI.
double itemizedEstimate(const TaxComputationInput& input, double agi);

// --- Brackets ----------------------------------------------------------------------------------

struct MarginalBracket {
  double rate = 0.37;
  std::optional<double> top;  // nothing when no bracket holds the income
};
// The default year's bracket of the filing status holding the taxable income (min <= income <
// max); a negative income matches none and gives 37 % without a top.
MarginalBracket marginalBracket(FilingStatus status, double taxableIncome);

}  // namespace ombrel::agents
