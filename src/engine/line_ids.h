#pragma once
// Line identifiers: one vocabulary for the computation, the form field maps, the export and the
// review agents. Form 1040's own lines are bare ("1a", "24"); the lines of a schedule or form
// carry its prefix ("S1-10" is Schedule 1 line 10, "8962-29" Form 8962 line 29). Older
// identifiers that name a detail of a Form 1040 line ("25b-1099R", "26-8962", "4b/5b") stay as
// they are: stored exports and callers read them.

#include <array>
#include <string_view>

namespace ombrel::line_ids {

// Form 1040, in the order of the form.
inline constexpr std::string_view kWages = "1a";
inline constexpr std::string_view kTotalWages = "1z";
inline constexpr std::string_view kTaxExemptInterest = "2a";
inline constexpr std::string_view kTaxableInterest = "2b";
inline constexpr std::string_view kQualifiedDividends = "3a";
inline constexpr std::string_view kOrdinaryDividends = "3b";
inline constexpr std::string_view kIraDistributions = "4a";
inline constexpr std::string_view kIraTaxable = "4b";
inline constexpr std::string_view kPensions = "5a";
inline constexpr std::string_view kPensionsTaxable = "5b";
inline constexpr std::string_view kSocialSecurity = "6a";
inline constexpr std::string_view kSocialSecurityTaxable = "6b";
inline constexpr std::string_view kCapitalGain = "7";
inline constexpr std::string_view kAdditionalIncome = "8";
inline constexpr std::string_view kTotalIncome = "9";
inline constexpr std::string_view kAdjustments = "10";
inline constexpr std::string_view kAgi = "11";
inline constexpr std::string_view kDeduction = "12";
inline constexpr std::string_view kQbiDeduction = "13";  // printed on line 13a
inline constexpr std::string_view kSchedule1ADeduction = "13b";
inline constexpr std::string_view kDeductionsTotal = "14";
inline constexpr std::string_view kTaxableIncome = "15";
inline constexpr std::string_view kTax = "16";
inline constexpr std::string_view kSchedule2Tax = "17";
inline constexpr std::string_view kTaxPlusSchedule2 = "18";
inline constexpr std::string_view kChildCredit = "19";
inline constexpr std::string_view kSchedule3Credits = "20";
inline constexpr std::string_view kCreditsTotal = "21";
inline constexpr std::string_view kTaxAfterCredits = "22";
inline constexpr std::string_view kOtherTaxes = "23";
inline constexpr std::string_view kTotalTax = "24";
inline constexpr std::string_view kW2Withholding = "25a";
inline constexpr std::string_view k1099Withholding = "25b";
inline constexpr std::string_view kOtherWithholding = "25c";
inline constexpr std::string_view kWithholdingTotal = "25d";
inline constexpr std::string_view kEstimatedPayments = "26";
inline constexpr std::string_view kEarnedIncomeCredit = "27";
inline constexpr std::string_view kAdditionalChildCredit = "28";
inline constexpr std::string_view kRefundableAoc = "29";
inline constexpr std::string_view kSchedule3Payments = "31";
inline constexpr std::string_view kOtherPaymentsTotal = "32";
inline constexpr std::string_view kTotalPayments = "33";
inline constexpr std::string_view kOverpaid = "34";
inline constexpr std::string_view kRefund = "35a";
inline constexpr std::string_view kAmountOwed = "37";

// Every Form 1040 line the computation can emit, in form order.
inline constexpr std::array<std::string_view, 45> kForm1040Lines = {
    kWages,
    kTotalWages,
    kTaxExemptInterest,
    kTaxableInterest,
    kQualifiedDividends,
    kOrdinaryDividends,
    kIraDistributions,
    kIraTaxable,
    kPensions,
    kPensionsTaxable,
    kSocialSecurity,
    kSocialSecurityTaxable,
    kCapitalGain,
    kAdditionalIncome,
    kTotalIncome,
    kAdjustments,
    kAgi,
    kDeduction,
    kQbiDeduction,
    kSchedule1ADeduction,
    kDeductionsTotal,
    kTaxableIncome,
    kTax,
    kSchedule2Tax,
    kTaxPlusSchedule2,
    kChildCredit,
    kSchedule3Credits,
    kCreditsTotal,
    kTaxAfterCredits,
    kOtherTaxes,
    kTotalTax,
    kW2Withholding,
    k1099Withholding,
    kOtherWithholding,
    kWithholdingTotal,
    kEstimatedPayments,
    kEarnedIncomeCredit,
    kAdditionalChildCredit,
    kRefundableAoc,
    kSchedule3Payments,
    kOtherPaymentsTotal,
    kTotalPayments,
    kOverpaid,
    kRefund,
    kAmountOwed,
};

// Schedule 1 (additional income and adjustments).
inline constexpr std::string_view kS1Business = "S1-3";
inline constexpr std::string_view kS1OtherGains = "S1-4";
inline constexpr std::string_view kS1Rental = "S1-5";
inline constexpr std::string_view kS1Gambling = "8b";  // Schedule 1 line 8b, named before the prefixes
inline constexpr std::string_view kS1HsaIncome = "S1-8f";
inline constexpr std::string_view kS1OtherIncome = "S1-8z";
inline constexpr std::string_view kS1OtherIncomeTotal = "S1-9";
inline constexpr std::string_view kS1AdditionalIncome = "S1-10";
inline constexpr std::string_view kS1Adjustments = "S1-26";

// Schedule 2 (additional taxes).
inline constexpr std::string_view kS2PremiumCreditRepayment = "S2-1a";
inline constexpr std::string_view kS2Additions = "S2-1z";
inline constexpr std::string_view kS2Tax = "S2-3";
inline constexpr std::string_view kS2TaxFavoredAccounts = "S2-8";
inline constexpr std::string_view kS2OtherAdditionalTaxes = "S2-18";
inline constexpr std::string_view kS2OtherTaxes = "S2-21";

// Schedule 3 (additional credits and payments).
inline constexpr std::string_view kS3OtherCredits = "S3-7";
inline constexpr std::string_view kS3Credits = "S3-8";
inline constexpr std::string_view kS3NetPremiumCredit = "26-8962";  // Schedule 3 line 9
inline constexpr std::string_view kS3Payments = "S3-15";

// Form 8962 line 29, the excess advance premium tax credit repaid.
inline constexpr std::string_view k8962Repayment = "8962-29";

}  // namespace ombrel::line_ids
