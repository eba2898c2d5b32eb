#pragma once
// The computation input: one household's return data, assembled from the workspace documents
// by loadComputationInput (engine/computation_input_loader.h) and validated by
// parseComputationInput before anything is computed.
//
// Conventions of these records:
// - Field names are the JSON key names.
// - Money is double dollars. A field that may be absent is std::optional; an absent amount is
//   not the same as 0 for some calculators (a 1099-R without a taxable amount, for example).
// - Optional yes/no fields whose absence means "no" are plain bools (written to JSON only when
//   true); the few whose absence means "not stated" keep std::optional<bool>.
// - Lists that may be absent are plain vectors; absent and empty mean the same.
// - Enumerated texts other than the filing status are kept as validated strings; the allowed
//   spellings are listed next to each.

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "engine/tax_rules.h"

namespace ombrel {

struct Person {
  std::string firstName;
  std::string lastName;
  std::string ssn;          // "123-45-6789" (hyphens optional: "123456789")
  std::string dateOfBirth;  // "YYYY-MM-DD"
  bool isOver65 = false;
  bool isBlind = false;
};

struct Dependent {
  std::string firstName;
  std::string lastName;
  std::string ssn;
  std::string dateOfBirth;
  bool isOver65 = false;
  bool isBlind = false;
  std::string relationship;
  std::optional<double> monthsLived;
  bool isFullTimeStudent = false;
  bool isDisabled = false;
};

struct W2Entry {
  std::string employer;
  std::optional<std::string> ein;
  double wages = 0;
  double fedWithholding = 0;
  double ssWages = 0;
  double ssTax = 0;
  double medicareWages = 0;
  double medicareTax = 0;
  std::optional<double> stateWages;
  std::optional<double> stateTax;
  std::optional<std::string> state;
  bool isSpouse = false;  // the W-2 belongs to the spouse
};

struct Interest1099 {
  std::string payer;
  double interest = 0;
  std::optional<double> earlyWithdrawalPenalty;
  std::optional<double> usBondInterest;
  std::optional<double> fedWithholding;
  std::optional<double> taxExemptInterest;  // box 8
};

struct Dividend1099 {
  std::string payer;
  double ordinaryDividends = 0;
  double qualifiedDividends = 0;
  std::optional<double> capitalGainDist;
  std::optional<double> fedWithholding;
};

struct Nec1099 {
  std::string payer;
  double nonemployeeCompensation = 0;
  std::optional<double> fedWithholding;
};

// Direct or indirect home-office expenses by category (Form 8829 columns).
struct HomeOfficeExpenseGroup {
  std::optional<double> casualtyLosses;
  std::optional<double> mortgageInterest;
  std::optional<double> realEstateTaxes;
  std::optional<double> excessMortgageInterest;
  std::optional<double> excessRealEstateTaxes;
  std::optional<double> insurance;
  std::optional<double> rent;
  std::optional<double> repairs;
  std::optional<double> repairsAndMaintenance;
  std::optional<double> utilities;
  std::optional<double> other;
  std::optional<double> otherExpenses;
  std::optional<double> excessCasualtyLosses;
};

struct HomeOfficeRecord {
  std::optional<std::string> method;  // "simplified" or "regular"
  std::optional<double> businessUseSqFt;
  std::optional<double> businessSqFt;
  std::optional<double> totalHomeSqFt;  // > 0 when present
  std::optional<HomeOfficeExpenseGroup> direct;
  std::optional<HomeOfficeExpenseGroup> indirect;
  std::optional<double> directCasualtyLosses;
  std::optional<double> indirectCasualtyLosses;
  std::optional<double> casualtyLosses;
  std::optional<double> directMortgageInterest;
  std::optional<double> indirectMortgageInterest;
  std::optional<double> mortgageInterest;
  std::optional<double> directRealEstateTaxes;
  std::optional<double> indirectRealEstateTaxes;
  std::optional<double> realEstateTaxes;
  std::optional<double> directExcessMortgageInterest;
  std::optional<double> indirectExcessMortgageInterest;
  std::optional<double> excessMortgageInterest;
  std::optional<double> directExcessRealEstateTaxes;
  std::optional<double> indirectExcessRealEstateTaxes;
  std::optional<double> excessRealEstateTaxes;
  std::optional<double> directInsurance;
  std::optional<double> indirectInsurance;
  std::optional<double> insurance;
  std::optional<double> directRent;
  std::optional<double> indirectRent;
  std::optional<double> rent;
  std::optional<double> directRepairsAndMaintenance;
  std::optional<double> indirectRepairsAndMaintenance;
  std::optional<double> repairs;
  std::optional<double> repairsAndMaintenance;
  std::optional<double> directUtilities;
  std::optional<double> indirectUtilities;
  std::optional<double> utilities;
  std::optional<double> directOtherExpenses;
  std::optional<double> indirectOtherExpenses;
  std::optional<double> otherExpenses;
  std::optional<double> directExcessCasualtyLosses;
  std::optional<double> indirectExcessCasualtyLosses;
  std::optional<double> excessCasualtyLosses;
  std::optional<double> priorYearOperatingCarryover;
  std::optional<double> depreciation;
  std::optional<double> priorYearCasualtyDepreciationCarryover;
  std::optional<double> adjustedBasis;
  std::optional<double> fairMarketValue;
  std::optional<double> land;
  std::optional<double> depreciationPercentage;
  std::optional<int> monthPlacedInService;  // 1 to 12
};

// One expense line of Schedule C Part II as the business record itemises it: the form's line
// ("8", "16b", "24a", "27a") and its amount.
struct ScheduleCExpense {
  std::string line;
  double amount = 0;
};

struct ScheduleCBusiness {
  std::string name;
  std::optional<std::string> ein;
  // Lines A, B and E of the form, as the business record gives them; the printed form only.
  std::optional<std::string> principalBusiness;
  std::optional<std::string> businessCode;
  std::optional<std::string> address;
  std::optional<std::string> cityStateZip;
  std::optional<std::string> accountingMethod;  // line F: "cash" or "accrual"
  // The itemised expenses behind `totalExpenses`, in line order; empty when only a total is known.
  std::vector<ScheduleCExpense> expenses;
  double grossReceipts = 0;
  std::optional<double> returnsAndAllowances;
  std::optional<double> cogs;
  double totalExpenses = 0;
  double netProfit = 0;
  std::optional<double> homeOfficeSqFt;  // simplified method
  std::optional<HomeOfficeRecord> homeOffice;
  std::optional<double> vehicleMiles;
  bool isSpouse = false;
  std::optional<double> w2WagesPaid;
  std::optional<double> ubiaQualifiedProperty;
};

struct RentalProperty {
  std::string address;
  double rentReceived = 0;
  double totalExpenses = 0;
  std::optional<double> mortgageInterest;
  std::optional<double> depreciation;
  std::optional<double> taxes;
  std::optional<double> insurance;
  std::optional<double> repairs;
  std::optional<double> materialParticipationHours;
  std::optional<double> priorYearUnallowedLoss;
  std::optional<bool> qbiTradeOrBusiness;
};

struct ScheduleK1 {
  std::optional<std::string> entityName;
  std::string entityType = "partnership";  // "partnership", "s-corp" or "trust"
  std::optional<double> ordinaryBusinessIncome;
  std::optional<double> netRentalRealEstateIncome;
  std::optional<double> guaranteedPayments;
  std::optional<double> selfEmploymentEarnings;
  bool isLimitedPartner = false;
  std::optional<double> section199AIncome;
  bool isSpouse = false;
  std::optional<double> w2WagesPaid;
  std::optional<double> ubiaQualifiedProperty;
};

// A capital-gain sale as the income documents describe it.
struct CapitalGainTransaction {
  std::string description;
  std::optional<std::string> dateAcquired;
  std::string dateSold;
  double proceeds = 0;
  double costBasis = 0;
  bool isShortTerm = true;
};

struct Form8949Sale {
  std::string description;
  std::string dateAcquired;  // may be "VARIOUS"
  std::string dateSold;
  double proceeds = 0;
  double costBasis = 0;
  std::optional<std::string> adjustmentCode;
  std::optional<double> adjustmentAmount;
  bool basisReportedToIRS = false;
};

struct Form1099BTransaction {
  std::optional<std::string> payer;
  std::string description;
  std::optional<std::string> dateAcquired;
  std::string dateSold;
  double proceeds = 0;
  double costBasis = 0;
  std::optional<double> accruedMarketDiscount;
  std::optional<double> washSaleLossDisallowed;
  std::optional<std::vector<std::string>> codes;
  std::string term = "long";  // "short", "long" or "ordinary"
  bool covered = true;
  std::optional<double> federalWithholding;
};

// A loan for a new passenger vehicle for personal use (Schedule 1-A, Part IV).
struct VehicleLoanInterest {
  std::string vin;  // the vehicle identification number; a loan without one does not qualify
  double interest = 0;
  std::optional<std::string> lender;
};

struct GamblingWinning {
  std::string payer;
  double winnings = 0;
  std::optional<double> federalWithholding;
  std::optional<std::string> dateWon;
  std::optional<std::string> type;  // "slot", "bingo", "keno", "poker", "lottery", "sports", "other"
};

struct EducationStudent {
  std::string name;
  double qualifiedExpenses = 0;
  bool isAOCEligible = true;
  double yearsClaimedAOC = 0;
};

struct Distribution1099R {
  std::string payer;
  double grossDistribution = 0;
  std::optional<double> taxableAmount;
  std::string distributionCode;
  std::optional<double> fedWithholding;
  bool isRothQualified = false;
  // Box 7's IRA/SEP/SIMPLE check box: the distribution belongs on Form 1040 line 4, not line 5.
  bool iraSepSimple = false;
  // The spouse received it: an early-distribution tax goes on the spouse's own Form 5329.
  bool isSpouse = false;
};

struct DepreciableAsset {
  std::string description;
  std::string dateAcquired;
  double cost = 0;
  std::string method;         // "MACRS", "straight-line" or "section179"
  double recoveryPeriod = 0;  // > 0
  std::string convention;     // "half-year", "mid-quarter" or "mid-month"
  double priorDepreciation = 0;
  bool section179Elected = false;
};

struct BusinessPropertySale {
  std::string description;
  std::string dateAcquired;
  std::string dateSold;
  double proceeds = 0;
  double costBasis = 0;
  double accumulatedDepreciation = 0;
  std::string propertyType;  // "1245", "1250" or "1231"
};

struct CleanVehicle {
  bool isNew = false;
  double vehiclePrice = 0;
  double batteryCapacityKwh = 0;
  bool meetsNorthAmericaAssembly = false;
  std::optional<bool> meetsCriticalMineralRequirement;
  std::optional<bool> meetsBatteryComponentRequirement;
  std::optional<bool> isVanSuvTruck;
  std::optional<int> modelYear;
  std::optional<bool> isNotOriginalOwner;
};

struct CommercialCleanVehicle {
  std::optional<std::string> vin;
  std::optional<std::string> classification;
  double weightClassPounds = 0;
  double basisOrIncrementalCost = 0;
  std::optional<double> incrementalCostOverICE;
  std::string propulsion;  // "all-electric", "fuel-cell" or "plug-in-hybrid"
  std::string placedInService;
};

struct ScheduleRInput {
  bool isElderly = false;
  bool isDisabled = false;
  std::optional<bool> bothSpousesQualify;
  double socialSecurityIncome = 0;
  double pensionIncome = 0;
};

struct HouseholdEmployee {
  std::optional<std::string> name;
  double cashWages = 0;
  std::optional<double> federalIncomeTaxWithheld;
};

struct HouseholdEmploymentInput {
  std::vector<HouseholdEmployee> employees;
  std::optional<double> highestQuarterCashWages;
  std::optional<bool> paidAllStateUnemploymentContributions;
};

// Costs by category: clean-energy property (first five) and home improvements (the rest).
struct EnergyCredits {
  std::optional<double> solarElectric;
  std::optional<double> solarWaterHeating;
  std::optional<double> smallWindEnergy;
  std::optional<double> geothermalHeatPump;
  std::optional<double> batteryStorage;
  std::optional<double> insulation;
  std::optional<double> windows;
  std::optional<double> doors;
  std::optional<double> heatPumps;
  std::optional<double> waterHeaters;
  std::optional<double> biomassStove;
  std::optional<double> homeEnergyAudit;
};

// Given either as a plain amount or as {premiums, planBusiness}; planBusiness is the index
// (from 0) of the Schedule C business that set up the plan.
struct SelfEmployedHealthInsurance {
  double premiums = 0;
  std::optional<int> planBusiness;
  bool isPlainAmount = false;  // written back as a number rather than an object
};

struct TaxComputationInput {
  int taxYear = 0;  // 2020 to 2030
  FilingStatus filingStatus = FilingStatus::Single;
  Person primary;
  std::optional<Person> spouse;
  std::vector<Dependent> dependents;
  std::vector<W2Entry> w2s;
  std::vector<Interest1099> income1099Int;
  std::vector<Dividend1099> income1099Div;
  std::vector<Nec1099> income1099NEC;
  std::vector<ScheduleCBusiness> scheduleCBusinesses;
  std::vector<RentalProperty> scheduleEProperties;
  std::optional<double> passThroughIncome;
  std::vector<ScheduleK1> scheduleK1s;
  bool isRealEstateProfessional = false;
  std::vector<CapitalGainTransaction> capitalGainTransactions;
  std::vector<Form8949Sale> form8949Sales;
  std::vector<Form1099BTransaction> form1099BTransactions;
  std::optional<double> capitalLossCarryover;
  std::vector<GamblingWinning> gamblingWinnings;
  std::optional<double> gamblingLossesItemized;
  std::optional<double> qualifiedDividends;
  std::optional<double> mortgageInterest;
  std::optional<double> propertyTaxes;
  std::optional<double> stateTaxesPaid;
  std::optional<double> charitableContributions;
  std::optional<double> cashContributions;
  std::optional<double> noncashContributions;
  std::optional<double> medicalExpenses;
  std::optional<std::string> deductionMethod;  // "standard" or "itemized"
  std::optional<double> hsaContributions;
  std::optional<std::string> hsaCoverageType;  // "self" or "family"
  std::optional<double> hsaMonthsCovered;      // 1 to 12
  std::optional<double> hsaEmployerContributions;
  std::optional<double> hsaDistributions;
  std::optional<double> hsaQualifiedExpenses;
  bool isOver55 = false;
  std::optional<double> amtAdjustments;
  std::optional<double> studentLoanInterest;
  std::optional<double> traditionalIRAContribution;
  std::optional<double> estimatedTaxPaid;
  std::optional<int> childTaxCreditQualifying;
  std::optional<double> childcareExpenses;
  std::optional<double> childcareQualifyingPersons;
  std::optional<double> dependentCareBenefits;
  std::optional<double> spouseStudentOrDisabledMonths;  // 0 to 12
  // Married filing separately: lived apart from the spouse for the last six months of the year
  // in a home the qualifying person shared for more than half of it, and paid more than half
  // its upkeep (Form 2441 box A). Without it a separate return gets no care credit.
  std::optional<bool> livedApartFromSpouse;
  std::optional<double> annualPremium;
  std::optional<double> annualSLCSP;
  std::optional<double> annualAdvancePTC;
  std::optional<double> householdSize;       // > 0
  std::optional<std::string> residentState;  // two-letter code of the state of residence
  // Schedule 1-A sources (2025-2028): qualified tips as an employee and in a business, qualified
  // overtime premium on W-2s and on 1099s, and passenger vehicle loans.
  std::optional<double> qualifiedTips;
  std::optional<double> qualifiedTipsInBusiness;
  std::optional<double> qualifiedOvertime;
  std::optional<double> qualifiedOvertime1099;
  std::vector<VehicleLoanInterest> vehicleLoans;
  std::optional<double> acaMonthsCovered;  // 0 to 12
  std::vector<EducationStudent> educationStudents;
  std::vector<Distribution1099R> form1099RDistributions;
  std::vector<DepreciableAsset> depreciableAssets;
  std::optional<double> section179Limit;
  std::optional<double> section179PhaseoutThreshold;
  std::optional<double> totalBusinessIncome;
  std::vector<BusinessPropertySale> form4797Sales;
  std::optional<double> priorYearNonrecapturedSection1231Losses;
  std::vector<CleanVehicle> cleanVehicles;
  std::vector<CommercialCleanVehicle> commercialCleanVehicles;
  std::optional<ScheduleRInput> scheduleR;
  std::optional<HouseholdEmploymentInput> householdEmployment;
  std::optional<double> socialSecurityBenefits;
  std::optional<EnergyCredits> energyCredits;
  std::optional<double> priorYearResidentialEnergyCarryforward;
  std::optional<SelfEmployedHealthInsurance> selfEmployedHealthInsurance;
  std::optional<double> qbiLossCarryforward;  // a prior-year qualified business loss, as a magnitude
};

// Validates a computation input given as JSON and returns the typed record. The record is
// rejected as a whole at the first broken rule, with a message naming the field path and the
// rule ("w2s[1].wages: must not be negative"); SSNs that are not three digits, an optional
// hyphen, two digits, an optional hyphen and four digits fail with "primary.ssn: SSN must be
// XXX-XX-XXXX format". Keys that are not part of the record are dropped.
Result<TaxComputationInput> parseComputationInput(const Json& input);

// The record as JSON under the same key names; absent optional fields, false optional flags and
// empty optional lists are left out.
Json toJson(const TaxComputationInput& input);

inline constexpr const char* kSsnFormatMessage = "SSN must be XXX-XX-XXXX format";

}  // namespace ombrel
