#include "engine/document_catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/regex.h"
#include "core/text.h"

namespace ombrel {

namespace {

constexpr FieldType kText = FieldType::Text;
constexpr FieldType kSsn = FieldType::Ssn;
constexpr FieldType kEin = FieldType::Ein;
constexpr FieldType kDate = FieldType::Date;
constexpr FieldType kSelect = FieldType::Select;
constexpr FieldType kCurrency = FieldType::Currency;
constexpr FieldType kNumber = FieldType::Number;
constexpr FieldType kCheckbox = FieldType::Checkbox;
constexpr FieldType kAddress = FieldType::Address;

// Why a value is kept without being computed with. Each is true of the federal computation as
// it stands; the printed forms, the export and the assistant still see the value.
constexpr const char* kIdentifies = "identifies the document or its issuer";
constexpr const char* kStateDetail = "state or local detail the federal return does not use";
constexpr const char* kNotDeductible = "not deductible on the federal return";
constexpr const char* kInsideAnotherBox = "already part of another box that is computed";
constexpr const char* kNotComputedYet =
    "no part of the computation yet; the assembly notes list it so it is not lost (review/marshaller-notes)";

// A field described in one line: F("wages", "Box 1: ...", kCurrency).req().in("Income").reaches("w2s[].wages").
class F {
 public:
  F(std::string name, std::string label, FieldType type) {
    m_field.name = std::move(name);
    m_field.label = std::move(label);
    m_field.type = type;
  }
  F& req() {
    m_field.required = true;
    return *this;
  }
  F& in(std::string group) {
    m_field.group = std::move(group);
    return *this;
  }
  F& reaches(std::string what) {
    m_field.computedAs = std::move(what);
    return *this;
  }
  F& kept(std::string why) {
    m_field.keptBecause = std::move(why);
    return *this;
  }
  F& placeholder(std::string text) {
    m_field.placeholder = std::move(text);
    return *this;
  }
  F& help(std::string text) {
    m_field.helpText = std::move(text);
    return *this;
  }
  F& options(std::vector<SelectOption> list) {
    m_field.options = std::move(list);
    return *this;
  }
  operator DocumentField() const { return m_field; }

 private:
  DocumentField m_field;
};

const std::vector<std::string> kImageAndPdf = {".pdf", ".png", ".jpg", ".jpeg"};
const std::vector<std::string> kPdfOnly = {".pdf"};
const std::vector<std::string> kSpreadsheets = {".pdf", ".csv", ".xlsx", ".xls"};

DocumentType w2() {
  DocumentType t{"w2",
                 "W-2 Wage and Tax Statement",
                 "Reports wages and tax withholdings from an employer",
                 "income",
                 "W-2",
                 kImageAndPdf,
                 "income/w2",
                 {}};
  const std::string box12W = "hsaEmployerContributions (code W)";
  const std::string box12Other = "codes other than W (HSA employer contributions) are not computed with";
  t.fields = {
      F("employerName", "Employer Name", kText).req().in("Employer").reaches("w2s[].employer"),
      F("employerEin", "Employer EIN", kEin).req().in("Employer").reaches("w2s[].ein"),
      F("employerAddress", "Employer Address", kAddress).in("Employer").kept(kIdentifies),
      F("wages", "Box 1: Wages, tips, other compensation", kCurrency).req().in("Income").reaches("w2s[].wages"),
      F("fedWithholding", "Box 2: Federal income tax withheld", kCurrency)
          .req()
          .in("Withholding")
          .reaches("w2s[].fedWithholding"),
      F("ssWages", "Box 3: Social Security wages", kCurrency).in("Social Security").reaches("w2s[].ssWages"),
      F("ssTax", "Box 4: Social Security tax withheld", kCurrency).in("Social Security").reaches("w2s[].ssTax"),
      F("medicareWages", "Box 5: Medicare wages and tips", kCurrency).in("Medicare").reaches("w2s[].medicareWages"),
      F("medicareTax", "Box 6: Medicare tax withheld", kCurrency).in("Medicare").reaches("w2s[].medicareTax"),
      F("ssTips", "Box 7: Social Security tips", kCurrency).in("Social Security").kept(kInsideAnotherBox),
      F("allocatedTips", "Box 8: Allocated tips", kCurrency).in("Income").kept(kNotComputedYet),
      F("dependentCareBenefits", "Box 10: Dependent care benefits", kCurrency).in("Benefits").reaches("dependentCareBenefits"),
      F("nonqualifiedPlans", "Box 11: Nonqualified plans", kCurrency).in("Benefits").kept(kInsideAnotherBox),
      F("box12a_code", "Box 12a Code", kText).in("Box 12").reaches(box12W).kept(box12Other).placeholder("e.g., D, W, DD"),
      F("box12a_amount", "Box 12a Amount", kCurrency).in("Box 12").reaches(box12W).kept(box12Other),
      F("box12b_code", "Box 12b Code", kText).in("Box 12").reaches(box12W).kept(box12Other),
      F("box12b_amount", "Box 12b Amount", kCurrency).in("Box 12").reaches(box12W).kept(box12Other),
      F("box12c_code", "Box 12c Code", kText).in("Box 12").reaches(box12W).kept(box12Other),
      F("box12c_amount", "Box 12c Amount", kCurrency).in("Box 12").reaches(box12W).kept(box12Other),
      F("box12d_code", "Box 12d Code", kText).in("Box 12").reaches(box12W).kept(box12Other),
      F("box12d_amount", "Box 12d Amount", kCurrency).in("Box 12").reaches(box12W).kept(box12Other),
      F("isStatutoryEmployee", "Box 13: Statutory employee", kCheckbox).in("Status").kept("for the printed forms"),
      F("isRetirementPlan", "Box 13: Retirement plan", kCheckbox).in("Status").kept("for the printed forms"),
      F("isThirdPartySickPay", "Box 13: Third-party sick pay", kCheckbox).in("Status").kept(kInsideAnotherBox),
      F("stateAbbrev", "Box 15: State", kText).in("State").reaches("w2s[].state").placeholder("e.g., SC"),
      F("stateId", "Box 15: Employer state ID", kText).in("State").kept(kIdentifies),
      F("stateWages", "Box 16: State wages", kCurrency).in("State").reaches("w2s[].stateWages"),
      F("stateTax", "Box 17: State income tax", kCurrency).in("State").reaches("w2s[].stateTax"),
      F("localWages", "Box 18: Local wages", kCurrency).in("Local").kept(kStateDetail),
      F("localTax", "Box 19: Local income tax", kCurrency).in("Local").kept(kStateDetail),
      F("localityName", "Box 20: Locality name", kText).in("Local").kept(kStateDetail),
  };
  return t;
}

DocumentType form1099Int() {
  DocumentType t{"1099-int",
                 "1099-INT Interest Income",
                 "Reports interest income from banks, IRS, or other payers",
                 "income",
                 "1099-INT",
                 kImageAndPdf,
                 "income/1099-int",
                 {}};
  t.fields = {
      F("payerName", "Payer Name", kText).req().reaches("income1099Int[].payer"),
      F("payerTin", "Payer TIN", kEin).kept(kIdentifies),
      F("interestIncome", "Box 1: Interest income", kCurrency).req().reaches("income1099Int[].interest"),
      F("earlyWithdrawalPenalty", "Box 2: Early withdrawal penalty", kCurrency).reaches("income1099Int[].earlyWithdrawalPenalty"),
      F("usBondInterest", "Box 3: Interest on U.S. Savings Bonds", kCurrency).reaches("income1099Int[].usBondInterest"),
      F("fedWithholding", "Box 4: Federal income tax withheld", kCurrency).reaches("income1099Int[].fedWithholding"),
      F("investmentExpenses", "Box 5: Investment expenses", kCurrency).kept(kNotDeductible),
      F("foreignTaxPaid", "Box 6: Foreign tax paid", kCurrency).kept(kNotComputedYet),
      F("taxExemptInterest", "Box 8: Tax-exempt interest", kCurrency).reaches("income1099Int[].taxExemptInterest"),
      F("privateBondInterest", "Box 9: Private activity bond interest", kCurrency).reaches("amtAdjustments"),
  };
  return t;
}

DocumentType form1099Div() {
  DocumentType t{"1099-div",
                 "1099-DIV Dividends and Distributions",
                 "Reports dividend income from investments",
                 "income",
                 "1099-DIV",
                 kImageAndPdf,
                 "income/1099-div",
                 {}};
  t.fields = {
      F("payerName", "Payer Name", kText).req().reaches("income1099Div[].payer"),
      F("ordinaryDividends", "Box 1a: Total ordinary dividends", kCurrency).req().reaches("income1099Div[].ordinaryDividends"),
      F("qualifiedDividends", "Box 1b: Qualified dividends", kCurrency).reaches("income1099Div[].qualifiedDividends"),
      F("capitalGainDist", "Box 2a: Total capital gain distributions", kCurrency).reaches("income1099Div[].capitalGainDist"),
      F("section1250Gain", "Box 2b: Unrecaptured section 1250 gain", kCurrency).kept(kInsideAnotherBox),
      F("section1202Gain", "Box 2c: Section 1202 gain", kCurrency).kept(kInsideAnotherBox),
      F("collectiblesGain", "Box 2d: Collectibles (28%) gain", kCurrency).kept(kInsideAnotherBox),
      F("nondividendDist", "Box 3: Nondividend distributions", kCurrency).kept("a return of basis, not income"),
      F("fedWithholding", "Box 4: Federal income tax withheld", kCurrency).reaches("income1099Div[].fedWithholding"),
      F("foreignTaxPaid", "Box 7: Foreign tax paid", kCurrency).kept(kNotComputedYet),
  };
  return t;
}

DocumentType form1099G() {
  DocumentType t{"1099-g",
                 "1099-G Government Payments",
                 "Reports state tax refunds, unemployment, or other government payments",
                 "income",
                 "1099-G",
                 kImageAndPdf,
                 "income/1099-g",
                 {}};
  t.fields = {
      F("payerName", "Payer Name", kText).req().kept(kIdentifies),
      F("unemployment", "Box 1: Unemployment compensation", kCurrency).kept(kNotComputedYet),
      F("stateRefund", "Box 2: State or local income tax refunds", kCurrency)
          .kept("taxable only when last year's state tax was itemized; enter it with last year's return at hand"),
      F("taxYear", "Box 3: Tax year of refund", kText).kept(kIdentifies).placeholder("e.g., 2024"),
      F("fedWithholding", "Box 4: Federal income tax withheld", kCurrency).kept(kNotComputedYet),
      F("stateTaxWithheld", "Box 11: State income tax withheld", kCurrency).kept(kStateDetail),
  };
  return t;
}

DocumentType form1099Sa() {
  DocumentType t{"1099-sa",
                 "1099-SA HSA/MSA Distributions",
                 "Reports distributions from a Health Savings Account",
                 "income",
                 "1099-SA",
                 kImageAndPdf,
                 "income/1099-sa",
                 {}};
  t.fields = {
      F("payerName", "Trustee/Payer Name", kText).req().kept(kIdentifies),
      F("grossDistribution", "Box 1: Gross distribution", kCurrency).req().reaches("hsaDistributions"),
      F("earningsOnExcess", "Box 2: Earnings on excess contributions", kCurrency).kept(kInsideAnotherBox),
      F("distributionCode", "Box 3: Distribution code", kSelect)
          .kept("for the printed forms")
          .options({{"1", "1 - Normal distribution"},
                    {"2", "2 - Excess contributions"},
                    {"3", "3 - Disability"},
                    {"4", "4 - Death distribution"},
                    {"5", "5 - Prohibited transaction"}}),
      F("fmvOnDeath", "Box 4: FMV on date of death", kCurrency).kept("for the printed forms"),
      F("accountType", "Box 5: Account type", kSelect)
          .reaches("hsaDistributions (HSA accounts only)")
          .options({{"hsa", "HSA"}, {"archer", "Archer MSA"}, {"ma", "MA MSA"}}),
  };
  return t;
}

DocumentType form1099Nec() {
  DocumentType t{"1099-nec",
                 "1099-NEC Nonemployee Compensation",
                 "Reports freelance/contract income",
                 "income",
                 "1099-NEC",
                 kImageAndPdf,
                 "income/1099-nec",
                 {}};
  t.fields = {
      F("payerName", "Payer Name", kText).req().reaches("income1099NEC[].payer"),
      F("payerTin", "Payer TIN", kEin).kept(kIdentifies),
      F("nonemployeeComp", "Box 1: Nonemployee compensation", kCurrency).req().reaches("income1099NEC[].nonemployeeCompensation"),
      F("fedWithholding", "Box 4: Federal income tax withheld", kCurrency).reaches("income1099NEC[].fedWithholding"),
      F("stateTaxWithheld", "Box 5: State tax withheld", kCurrency).kept(kStateDetail),
      F("statePayerNo", "Box 6: State/Payer state no.", kText).kept(kStateDetail),
      F("stateIncome", "Box 7: State income", kCurrency).kept(kStateDetail),
  };
  return t;
}

DocumentType form1099R() {
  DocumentType t{"1099-r",
                 "1099-R Retirement Distributions",
                 "Reports distributions from pensions, annuities, IRAs and retirement plans",
                 "income",
                 "1099-R",
                 kImageAndPdf,
                 "income/1099-r",
                 {}};
  t.fields = {
      F("payerName", "Payer Name", kText).req().reaches("form1099RDistributions[].payer"),
      F("payerTin", "Payer TIN", kEin).kept(kIdentifies),
      F("grossDistribution", "Box 1: Gross distribution", kCurrency).req().reaches("form1099RDistributions[].grossDistribution"),
      F("taxableAmount", "Box 2a: Taxable amount", kCurrency)
          .reaches("form1099RDistributions[].taxableAmount")
          .help("Leave blank when the payer left box 2a empty; the gross distribution is then taxed."),
      F("fedWithholding", "Box 4: Federal income tax withheld", kCurrency).reaches("form1099RDistributions[].fedWithholding"),
      F("distributionCode", "Box 7: Distribution code(s)", kText)
          .req()
          .reaches("form1099RDistributions[].distributionCode")
          .placeholder("7"),
      F("iraSepSimple", "Box 7: IRA/SEP/SIMPLE", kCheckbox)
          .reaches("form1099RDistributions[].iraSepSimple")
          .help("Checked when the distribution comes from an IRA, SEP or SIMPLE IRA (Form 1040 line 4); "
                "otherwise it is a pension or annuity (line 5)."),
      F("isSpouse", "Spouse is the recipient", kCheckbox)
          .reaches("form1099RDistributions[].isSpouse")
          .help("Checked when the distribution was paid to your spouse: an early-distribution tax then goes on "
                "your spouse's own Form 5329."),
      F("stateTaxWithheld", "Box 14: State tax withheld", kCurrency).kept(kStateDetail),
      F("statePayerNo", "Box 15: State/Payer's state no.", kText).kept(kStateDetail),
  };
  return t;
}

DocumentType form1099K() {
  DocumentType t{"1099-k",
                 "1099-K Payment Card/Third Party Transactions",
                 "Reports payments from payment apps (Venmo, PayPal, etc.)",
                 "income",
                 "1099-K",
                 kImageAndPdf,
                 "income/1099-k",
                 {}};
  const char* monthly = "a monthly breakdown of Box 1a";
  t.fields = {
      F("payerName", "Filer/PSE Name", kText).req().kept(kIdentifies),
      F("grossAmount", "Box 1a: Gross amount of payment card/third party transactions", kCurrency)
          .req()
          .kept(
              "business receipts belong in a Schedule C's gross receipts, where they are computed; listed in the assembly notes"),
      F("cardNotPresent", "Box 1b: Card not present transactions", kCurrency).kept(kInsideAnotherBox),
      F("numberOfTransactions", "Box 2: Number of payment transactions", kNumber).kept("for the printed forms"),
      F("fedWithholding", "Box 4: Federal income tax withheld", kCurrency).kept(kNotComputedYet),
      F("jan", "Box 5a: January", kCurrency).in("Monthly").kept(monthly),
      F("feb", "Box 5b: February", kCurrency).in("Monthly").kept(monthly),
      F("mar", "Box 5c: March", kCurrency).in("Monthly").kept(monthly),
      F("apr", "Box 5d: April", kCurrency).in("Monthly").kept(monthly),
      F("may", "Box 5e: May", kCurrency).in("Monthly").kept(monthly),
      F("jun", "Box 5f: June", kCurrency).in("Monthly").kept(monthly),
      F("jul", "Box 5g: July", kCurrency).in("Monthly").kept(monthly),
      F("aug", "Box 5h: August", kCurrency).in("Monthly").kept(monthly),
      F("sep", "Box 5i: September", kCurrency).in("Monthly").kept(monthly),
      F("oct", "Box 5j: October", kCurrency).in("Monthly").kept(monthly),
      F("nov", "Box 5k: November", kCurrency).in("Monthly").kept(monthly),
      F("dec", "Box 5l: December", kCurrency).in("Monthly").kept(monthly),
  };
  return t;
}

DocumentType form1099B() {
  DocumentType t{"1099-b",
                 "1099-B Proceeds from Broker Transactions",
                 "Reports stock/investment sales",
                 "income",
                 "1099-B",
                 kImageAndPdf,
                 "income/1099-b",
                 {}};
  t.fields = {
      F("payerName", "Broker Name", kText).req().kept(kIdentifies),
      F("description", "Box 1a: Description of property", kText).req().reaches("capitalGainTransactions[].description"),
      F("dateAcquired", "Box 1b: Date acquired", kDate).reaches("capitalGainTransactions[].dateAcquired"),
      F("dateSold", "Box 1c: Date sold", kDate).req().reaches("capitalGainTransactions[].dateSold"),
      F("proceeds", "Box 1d: Proceeds", kCurrency).req().reaches("capitalGainTransactions[].proceeds"),
      F("costBasis", "Box 1e: Cost or other basis", kCurrency).reaches("capitalGainTransactions[].costBasis"),
      F("gainLoss", "Box 1g: Gain or (loss)", kCurrency).kept("the gain is computed from the proceeds and the basis"),
      F("isShortTerm", "Short-term (held 1 year or less)", kCheckbox).reaches("capitalGainTransactions[].isShortTerm"),
      F("basisNotReported", "Box 12 not checked: basis not reported to the IRS", kCheckbox)
          .reaches("form1099BTransactions[].covered")
          .help("Check when box 12 (basis reported to the IRS) is empty or box 5 (noncovered security) is checked: "
                "the sale then goes under box B or E of Form 8949."),
      F("fedWithholding", "Box 4: Federal income tax withheld", kCurrency).kept(kNotComputedYet),
  };
  return t;
}

DocumentType form1098() {
  DocumentType t{"1098",
                 "1098 Mortgage Interest Statement",
                 "Reports mortgage interest paid to a lender",
                 "deduction",
                 "1098",
                 kImageAndPdf,
                 "deductions/mortgage",
                 {}};
  t.fields = {
      F("lenderName", "Lender Name", kText).req().kept(kIdentifies),
      F("lenderTin", "Lender TIN", kEin).kept(kIdentifies),
      F("mortgageInterest", "Box 1: Mortgage interest received", kCurrency).req().reaches("mortgageInterest"),
      F("outstandingPrincipal", "Box 2: Outstanding mortgage principal", kCurrency).kept("for the printed forms"),
      F("originationDate", "Box 3: Mortgage origination date", kDate).kept("for the printed forms"),
      F("refundOverpaid", "Box 4: Refund of overpaid interest", kCurrency)
          .kept("income only when the interest was deducted in an earlier year"),
      F("pmi", "Box 5: Mortgage insurance premiums", kCurrency).kept(kNotDeductible),
      F("pointsPaid", "Box 6: Points paid on purchase", kCurrency).reaches("mortgageInterest"),
      F("propertyAddress", "Box 8: Property address", kAddress).kept(kIdentifies),
      F("numberOfProperties", "Box 9: Number of properties", kNumber).kept("for the printed forms"),
      F("propertyTaxFromEscrow", "Box 10: Property taxes from escrow", kCurrency)
          .reaches("propertyTaxes")
          .help("Often listed in the escrow statement, not on the 1098 form itself"),
  };
  return t;
}

DocumentType form1095A() {
  DocumentType t{"1095-a",
                 "1095-A Health Insurance Marketplace Statement",
                 "Reports Marketplace health insurance premiums and advance premium tax credit",
                 "deduction",
                 "1095-A",
                 kImageAndPdf,
                 "credits/1095-a",
                 {}};
  t.fields = {
      F("marketplaceId", "Box 1: Marketplace identifier", kText).kept(kIdentifies),
      F("policyNumber", "Box 2: Policy number", kText).req().kept(kIdentifies),
      F("issuerName", "Box 3: Policy issuer name", kText).req().kept(kIdentifies),
      F("policyStartDate", "Box 10: Policy start date", kDate).kept("for the printed forms"),
      F("policyEndDate", "Box 11: Policy termination date", kDate).kept("for the printed forms"),
      F("annualPremium", "Line 33A: Annual enrollment premiums", kCurrency).req().reaches("annualPremium"),
      F("annualSLCSP", "Line 33B: Annual SLCSP premium", kCurrency).reaches("annualSLCSP"),
      F("annualAdvancePTC", "Line 33C: Annual advance PTC", kCurrency).reaches("annualAdvancePTC"),
  };
  return t;
}

DocumentType propertyTax() {
  DocumentType t{"property-tax",
                 "Property Tax Bill",
                 "Annual property tax statement from county assessor",
                 "deduction",
                 "",
                 kImageAndPdf,
                 "deductions/property-tax",
                 {}};
  t.fields = {
      F("propertyAddress", "Property Address", kAddress).req().kept(kIdentifies),
      F("taxYear", "Tax Year", kText).req().kept(kIdentifies),
      F("totalTaxPaid", "Total Tax Paid", kCurrency).req().reaches("propertyTaxes"),
      F("county", "County/Jurisdiction", kText).kept(kIdentifies),
      F("parcelNumber", "Parcel/Account Number", kText).kept(kIdentifies),
  };
  return t;
}

DocumentType vehicleTax() {
  DocumentType t{"vehicle-tax",
                 "Vehicle Property Tax",
                 "Annual vehicle property tax (deductible portion)",
                 "deduction",
                 "",
                 kImageAndPdf,
                 "deductions/vehicle-tax",
                 {}};
  t.fields = {
      F("vehicleDescription", "Vehicle", kText).req().kept(kIdentifies).placeholder("e.g., 2022 Toyota Highlander"),
      F("taxYear", "Tax Year", kText).req().kept(kIdentifies),
      F("totalTaxPaid", "Total Tax Paid", kCurrency).req().kept("only the value-based (ad valorem) portion is deductible"),
      F("adValoremPortion", "Ad Valorem (deductible) portion", kCurrency)
          .reaches("propertyTaxes")
          .help("Only the value-based portion is deductible, not flat fees"),
  };
  return t;
}

DocumentType propertyInsurance() {
  DocumentType t{"property-insurance",
                 "Property Insurance",
                 "Homeowner or landlord insurance policy",
                 "deduction",
                 "",
                 kImageAndPdf,
                 "deductions/insurance",
                 {}};
  const char* why = "a home's insurance is not deductible; a rental's insurance is entered on its Schedule E";
  t.fields = {
      F("propertyAddress", "Property Address", kAddress).req().kept(kIdentifies),
      F("insurerName", "Insurance Company", kText).req().kept(kIdentifies),
      F("policyNumber", "Policy Number", kText).kept(kIdentifies),
      F("annualPremium", "Annual Premium", kCurrency).req().kept(why),
      F("effectiveDate", "Policy Effective Date", kDate).kept(kIdentifies),
      F("expirationDate", "Policy Expiration Date", kDate).kept(kIdentifies),
  };
  return t;
}

DocumentType dependent() {
  DocumentType t{"dependent",
                 "Dependent Information",
                 "Information about a dependent (child, qualifying relative)",
                 "info",
                 "",
                 {},
                 "info/dependent",
                 {}};
  t.fields = {
      F("firstName", "First Name", kText).req().reaches("dependents[].firstName"),
      F("lastName", "Last Name", kText).req().reaches("dependents[].lastName"),
      F("ssn", "Social Security Number", kSsn).req().reaches("dependents[].ssn"),
      F("dateOfBirth", "Date of Birth", kDate).req().reaches("dependents[].dateOfBirth"),
      F("relationship", "Relationship", kSelect)
          .req()
          .reaches("dependents[].relationship")
          .options({{"son", "Son"},
                    {"daughter", "Daughter"},
                    {"stepson", "Stepson"},
                    {"stepdaughter", "Stepdaughter"},
                    {"foster", "Foster child"},
                    {"other", "Other qualifying relative"}}),
      F("monthsLived", "Months lived with you", kNumber)
          .reaches("dependents[].monthsLived")
          .help("Must be more than 6 months for most credits"),
      F("isFullTimeStudent", "Full-time student", kCheckbox).reaches("dependents[].isFullTimeStudent"),
      F("isDisabled", "Permanently disabled", kCheckbox).reaches("dependents[].isDisabled"),
  };
  return t;
}

DocumentType hsaContribution() {
  DocumentType t{"hsa-contribution",
                 "HSA Contributions (Form 5498-SA)",
                 "Health Savings Account contribution records",
                 "info",
                 "5498-SA",
                 kImageAndPdf,
                 "adjustments/5498-sa",
                 {}};
  t.fields = {
      F("trusteeName", "Trustee Name", kText).req().kept(kIdentifies),
      F("employerContributions", "Box 2: Employer contributions", kCurrency)
          .reaches("hsaEmployerContributions, hsaContributions"),
      F("totalContributions", "Box 3: Total contributions", kCurrency).req().reaches("hsaContributions"),
      F("rolloverContributions", "Box 4: Rollover contributions", kCurrency).kept("a rollover is neither deducted nor limited"),
      F("fmvEndOfYear", "Box 5: FMV of account at end of year", kCurrency).kept("for the printed forms"),
      F("coverageType", "Coverage type", kSelect)
          .reaches("hsaCoverageType")
          .options({{"self", "Self-only"}, {"family", "Family"}}),
  };
  return t;
}

DocumentType varnelAccount() {
  DocumentType t{"varnel-account",
                 "Varnel Account (Form 4547)",
                 "New IRA type for 2025+ — established by parents/guardians for minors",
                 "info",
                 "4547",
                 kPdfOnly,
                 "info/varnel-account",
                 {}};
  const char* why = "contributions to this account are not deducted on the return";
  t.fields = {
      F("accountHolderName", "Account Holder Name", kText).req().kept(kIdentifies),
      F("accountHolderSSN", "Account Holder SSN", kSsn).req().kept(kIdentifies),
      F("custodianName", "Custodian/Trustee Name", kText).req().kept(kIdentifies),
      F("contributionAmount", "Contribution Amount", kCurrency).req().kept(why),
      F("accountType", "Account Type", kSelect)
          .kept(why)
          .options({{"traditional", "Traditional Varnel Account"}, {"roth", "Roth Varnel Account"}}),
  };
  return t;
}

DocumentType educationCredit() {
  DocumentType t{"education-credit",
                 "Education Credits (Form 8863)",
                 "American Opportunity or Lifetime Learning Credit",
                 "credit",
                 "8863",
                 kPdfOnly,
                 "credits/education-1098-t",
                 {}};
  t.fields = {
      F("studentName", "Student Name", kText).req().reaches("educationStudents[].name"),
      F("institutionName", "School/Institution", kText).req().kept(kIdentifies),
      F("qualifiedExpenses", "Qualified Tuition & Expenses", kCurrency).req().reaches("educationStudents[].qualifiedExpenses"),
      F("isFirstFourYears", "First 4 years of postsecondary education", kCheckbox).reaches("educationStudents[].isAOCEligible"),
      F("isAtLeastHalfTime", "Enrolled at least half-time", kCheckbox).reaches("educationStudents[].isAOCEligible"),
      F("yearsClaimed", "Years AOC previously claimed", kNumber)
          .reaches("educationStudents[].yearsClaimedAOC")
          .help("AOC can only be claimed for 4 years total"),
      F("form1098T", "Form 1098-T received", kCheckbox).kept("for the printed forms"),
  };
  return t;
}

DocumentType estimatedPayment() {
  DocumentType t{"estimated-payment",
                 "Estimated Tax Payments",
                 "Quarterly estimated tax payments made during the year",
                 "info",
                 "",
                 {},
                 "info/estimated-payments",
                 {}};
  const char* paid = "estimatedTaxPaid (federal), the state return's payments (state)";
  t.fields = {
      F("paymentType", "Payment Type", kSelect)
          .req()
          .reaches(paid)
          .options({{"federal", "Federal estimated tax"}, {"state", "State estimated tax"}}),
      F("q1", "Q1 (Apr 15)", kCurrency).in("Quarterly Payments").reaches(paid),
      F("q2", "Q2 (Jun 15)", kCurrency).in("Quarterly Payments").reaches(paid),
      F("q3", "Q3 (Sep 15)", kCurrency).in("Quarterly Payments").reaches(paid),
      F("q4", "Q4 (Jan 15 next year)", kCurrency).in("Quarterly Payments").reaches(paid),
      F("totalPaid", "Total Estimated Tax Paid", kCurrency).req().reaches("the same, when no quarter is entered"),
  };
  return t;
}

DocumentType scheduleC() {
  DocumentType t{"schedule-c",
                 "Schedule C Business Income & Expenses",
                 "Profit or loss from self-employment business",
                 "expense",
                 "Schedule C",
                 kSpreadsheets,
                 "income/schedule-c",
                 {}};
  auto expense = [](const char* name, const char* label) {
    return F(name, label, kCurrency).in("Expenses").reaches("scheduleCBusinesses[].totalExpenses");
  };
  auto office = [](const char* name, const char* label, FieldType type = kCurrency) {
    return F(name, label, type).in("Home Office").reaches("scheduleCBusinesses[].homeOffice");
  };
  t.fields = {
      F("businessName", "Business Name", kText).req().reaches("scheduleCBusinesses[].name"),
      F("businessEin", "Business EIN", kEin)
          .reaches("scheduleCBusinesses[].ein")
          .help("Leave blank if sole proprietor using SSN"),
      F("principalBusiness", "Line A: Principal business or profession", kText)
          .reaches("scheduleCBusinesses[].principalBusiness")
          .placeholder("e.g., Graphic design"),
      F("businessCode", "Line B: Principal business code", kText)
          .reaches("scheduleCBusinesses[].businessCode")
          .placeholder("e.g., 541512"),
      F("businessAddress", "Line E: Business address", kAddress)
          .reaches("scheduleCBusinesses[].address")
          .help("Leave blank if the business is run from your home address"),
      F("accountingMethod", "Line F: Accounting method", kSelect)
          .reaches("scheduleCBusinesses[].accountingMethod")
          .options({{"cash", "Cash"}, {"accrual", "Accrual"}}),
      F("grossReceipts", "Line 1: Gross receipts", kCurrency).req().in("Income").reaches("scheduleCBusinesses[].grossReceipts"),
      F("returns", "Line 2: Returns and allowances", kCurrency)
          .in("Income")
          .reaches("scheduleCBusinesses[].returnsAndAllowances"),
      F("cogs", "Line 4: Cost of goods sold", kCurrency).in("Income").reaches("scheduleCBusinesses[].cogs"),
      expense("advertising", "Line 8: Advertising"),
      expense("carExpenses", "Line 9: Car and truck expenses"),
      expense("commissions", "Line 10: Commissions and fees"),
      expense("contractLabor", "Line 11: Contract labor"),
      expense("depletion", "Line 12: Depletion"),
      expense("depreciation", "Line 13: Depreciation"),
      expense("employeeBenefits", "Line 14: Employee benefits"),
      expense("insurance", "Line 15: Insurance"),
      expense("mortgageInterest", "Line 16a: Mortgage interest"),
      expense("interest", "Line 16b: Other interest"),
      expense("legal", "Line 17: Legal and professional"),
      expense("officeExpense", "Line 18: Office expense"),
      expense("pensionPlans", "Line 19: Pension plans"),
      expense("vehicleRent", "Line 20a: Equipment rent"),
      expense("rent", "Line 20b: Property rent"),
      expense("repairs", "Line 21: Repairs and maintenance"),
      expense("supplies", "Line 22: Supplies"),
      expense("taxes", "Line 23: Taxes and licenses"),
      expense("travel", "Line 24a: Travel"),
      expense("meals", "Line 24b: Deductible meals"),
      expense("utilities", "Line 25: Utilities"),
      expense("wages", "Line 26: Wages"),
      expense("otherExpenses", "Line 27a: Other expenses"),
      F("isSpouse", "Spouse-owned business (for MFJ Schedule SE)", kCheckbox)
          .in("Owner & QBI")
          .reaches("scheduleCBusinesses[].isSpouse"),
      F("w2WagesPaid", "Form 8995: W-2 wages paid by business", kCurrency)
          .in("Owner & QBI")
          .reaches("scheduleCBusinesses[].w2WagesPaid"),
      F("ubiaQualifiedProperty", "Form 8995: UBIA of qualified property", kCurrency)
          .in("Owner & QBI")
          .reaches("scheduleCBusinesses[].ubiaQualifiedProperty"),
      F("homeOffice", "Line 30: Business use of home", kCurrency)
          .in("Home Office")
          .reaches("scheduleCBusinesses[].totalExpenses"),
      F("homeOfficeMethod", "Form 8829: Home office method", kSelect)
          .in("Home Office")
          .reaches("scheduleCBusinesses[].homeOffice")
          .options({{"simplified", "Simplified ($5/sq ft up to 300 sq ft)"}, {"regular", "Regular (Form 8829 actual expenses)"}}),
      office("homeOfficeSqFt", "Form 8829 Line 1: Office area (sq ft)", kNumber),
      office("totalHomeSqFt", "Form 8829 Line 2: Total home area (sq ft)", kNumber),
      office("homeOfficeDirectExpenses", "Form 8829: Direct home office expenses"),
      office("homeOfficeIndirectMortgageInterest", "Form 8829 Line 10b: Indirect mortgage interest"),
      office("homeOfficeIndirectRealEstateTaxes", "Form 8829 Line 11b: Indirect real estate taxes"),
      office("homeOfficeIndirectInsurance", "Form 8829 Line 18b: Indirect home insurance"),
      office("homeOfficeIndirectRent", "Form 8829 Line 19b: Indirect rent"),
      office("homeOfficeIndirectRepairs", "Form 8829 Line 20b: Indirect repairs & maintenance"),
      office("homeOfficeIndirectUtilities", "Form 8829 Line 21b: Indirect utilities"),
      office("homeOfficeIndirectOther", "Form 8829 Line 22b: Indirect other expenses"),
      office("homeOfficeCasualtyLosses", "Form 8829 Line 9b: Casualty losses"),
      office("homeOfficeOperatingCarryover", "Form 8829 Line 25: Prior-year operating carryover"),
      office("homeOfficeCasualtyDepreciationCarryover", "Form 8829 Line 31: Prior-year casualty/depreciation carryover"),
      office("homeCostOrBasis", "Form 8829 Line 37: Cost or other basis of home"),
      office("homeLandValue", "Form 8829 Line 38: Value of land included"),
      office("homeDepreciationPct", "Form 8829 Line 41: Depreciation percentage (e.g. 2.564)", kNumber),
      F("vehicleMiles", "Business miles driven", kNumber)
          .in("Vehicle")
          .reaches("scheduleCBusinesses[].vehicleMiles")
          .help("2025 standard mileage rate: 70 cents per mile"),
  };
  return t;
}

DocumentType scheduleE() {
  DocumentType t{"schedule-e",
                 "Schedule E Rental Income & Expenses",
                 "Supplemental income from rental real estate",
                 "expense",
                 "Schedule E",
                 kSpreadsheets,
                 "income/schedule-e",
                 {}};
  auto expense = [](const char* name, const char* label) {
    return F(name, label, kCurrency).in("Expenses").reaches("scheduleEProperties[].totalExpenses");
  };
  t.fields = {
      F("propertyAddress", "Property Address", kAddress).req().reaches("scheduleEProperties[].address"),
      F("propertyType", "Property Type", kSelect)
          .req()
          .kept("for the printed forms")
          .options({{"sfr", "Single Family Residence"},
                    {"multi", "Multi-Family Residence"},
                    {"vacation", "Vacation/Short-Term Rental"},
                    {"commercial", "Commercial"}}),
      F("daysRented", "Fair rental days", kNumber).in("Usage").kept("for the printed forms"),
      F("daysPersonalUse", "Personal use days", kNumber).in("Usage").kept("for the printed forms"),
      F("rentReceived", "Line 3: Rents received", kCurrency).req().in("Income").reaches("scheduleEProperties[].rentReceived"),
      expense("advertising", "Line 5: Advertising"),
      expense("auto", "Line 6: Auto and travel"),
      expense("cleaning", "Line 7: Cleaning and maintenance"),
      expense("commissions", "Line 8: Commissions"),
      expense("insuranceExpense", "Line 9: Insurance"),
      expense("legal", "Line 10: Legal and professional"),
      expense("management", "Line 11: Management fees"),
      expense("mortgageInterest", "Line 12: Mortgage interest"),
      expense("otherInterest", "Line 13: Other interest"),
      expense("repairs", "Line 14: Repairs"),
      expense("supplies", "Line 15: Supplies"),
      expense("propertyTaxes", "Line 16: Taxes"),
      expense("utilities", "Line 17: Utilities"),
      expense("depreciationExpense", "Line 18: Depreciation"),
      expense("otherExpenses", "Line 19: Other"),
      F("qbiTradeOrBusiness", "Qualifies as QBI trade or business (IRC §199A)", kCheckbox)
          .in("QBI")
          .reaches("scheduleEProperties[].qbiTradeOrBusiness"),
  };
  return t;
}

DocumentType scheduleK1() {
  DocumentType t{"k-1",
                 "Schedule K-1 Pass-Through Income",
                 "Partnership (Form 1065), S-Corp (Form 1120-S), or Trust (Form 1041) K-1",
                 "income",
                 "Schedule K-1",
                 kImageAndPdf,
                 "income/k-1",
                 {}};
  t.fields = {
      F("entityName", "Partnership / S-Corp Name", kText).req().reaches("scheduleK1s[].entityName"),
      F("ein", "Entity EIN", kEin).kept(kIdentifies),
      F("entityType", "Entity Type", kSelect)
          .reaches("scheduleK1s[].entityType")
          .options({{"partnership", "Partnership (Form 1065)"},
                    {"s-corp", "S-Corporation (Form 1120-S)"},
                    {"trust", "Trust / Estate (Form 1041)"}}),
      F("ordinaryIncome", "Box 1: Ordinary business income (loss)", kCurrency).reaches("scheduleK1s[].ordinaryBusinessIncome"),
      F("rentalIncome", "Box 2: Net rental real estate income (loss)", kCurrency)
          .reaches("scheduleK1s[].netRentalRealEstateIncome"),
      F("guaranteedPayments", "Box 4: Guaranteed payments (Partnership)", kCurrency).reaches("scheduleK1s[].guaranteedPayments"),
      F("interestIncome", "Interest income", kCurrency).reaches("income1099Int[] (payer: the entity)"),
      F("dividendIncome", "Ordinary dividends", kCurrency).reaches("income1099Div[] (payer: the entity)"),
      F("qualifiedDividends", "Qualified dividends", kCurrency).reaches("income1099Div[].qualifiedDividends"),
      F("netLongTermCapitalGain", "Net long-term capital gain (loss)", kCurrency)
          .reaches("capitalGainTransactions[] (long-term)"),
      F("section199AQBI", "Box 20 Code Z / Box 17 Code V: Section 199A QBI", kCurrency)
          .reaches("scheduleK1s[].section199AIncome"),
      F("selfEmploymentEarnings", "Box 14 Code A: Net earnings from self-employment", kCurrency)
          .reaches("scheduleK1s[].selfEmploymentEarnings"),
      F("isSpouse", "Spouse is the K-1 partner/shareholder (for MFJ Schedule SE)", kCheckbox).reaches("scheduleK1s[].isSpouse"),
  };
  return t;
}

struct ChecklistRow {
  const char* pattern;
  const char* typeId;
  const char* dataKey;
  const char* documentDir;
};

// First match wins. A captured group names the instance ("W-2 from Acme Corp.").
constexpr ChecklistRow kChecklistRows[] = {
    {R"(W-2.*from\s+(.+))", "w2", "income/w2", "w2"},
    {R"(W-2)", "w2", "income/w2", "w2"},
    {R"(1099-G)", "1099-g", "income/1099-g", "1099"},
    {R"(1099-INT)", "1099-int", "income/1099-int", "1099"},
    {R"(1099-SA)", "1099-sa", "income/1099-sa", "1099"},
    {R"(1099-NEC)", "1099-nec", "income/1099-nec", "1099"},
    {R"(1099-K)", "1099-k", "income/1099-k", "1099"},
    {R"(1099-DIV)", "1099-div", "income/1099-div", "1099"},
    {R"(1099-B)", "1099-b", "income/1099-b", "1099"},
    {R"(1098.*for\s+(.+))", "1098", "deductions/mortgage", "1098"},
    {R"(1098)", "1098", "deductions/mortgage", "1098"},
    {R"(1095-A)", "1095-a", "credits/1095-a", "1095"},
    {R"(Form 1095)", "1095-a", "credits/1095-a", "1095"},
    {R"(HSA.*contribution)", "hsa-contribution", "adjustments/5498-sa", "hsa"},
    {R"(5498-SA)", "hsa-contribution", "adjustments/5498-sa", "hsa"},
    // Lazy, so the whole house number is captured ("412 Oak", not "2 Oak").
    {R"(property tax.*?(\d+\s+\w+))", "property-tax", "deductions/property-tax", "property-taxes"},
    {R"(vehicle.*tax)", "vehicle-tax", "deductions/vehicle-tax", "vehicle-tax"},
    {R"(homeowner.*insurance)", "property-insurance", "deductions/insurance", "property-insurance"},
    {R"(landlord.*insurance)", "property-insurance", "deductions/insurance-rental", "property-insurance"},
    {R"(property insurance)", "property-insurance", "deductions/insurance", "property-insurance"},
    {R"(business expense)", "schedule-c", "income/schedule-c", "business-expenses"},
    {R"(Schedule C)", "schedule-c", "income/schedule-c", "business-expenses"},
    {R"(gross business income)", "schedule-c", "income/schedule-c", "business-expenses"},
    {R"(rental income)", "schedule-e", "income/schedule-e", "rental-expenses"},
    {R"(rental expense)", "schedule-e", "income/schedule-e-expenses", "rental-expenses"},
    {R"(Schedule E)", "schedule-e", "income/schedule-e", "rental-expenses"},
    {R"(depreciation)", "schedule-e", "income/schedule-e-depreciation", "rental-expenses"},
    {R"(SSN|Social Security Number)", "dependent", "info/dependent", ""},
    {R"(date of birth)", "dependent", "info/dependent", ""},
    {R"(dependent)", "dependent", "info/dependent", ""},
    {R"(estimated tax)", "estimated-payment", "info/estimated-payments", ""},
};

// Income documents named after these are entered with them, in this order of preference.
constexpr std::string_view kIncomeNamePrefixes[] = {"schedule-c", "schedule-e", "1099-int", "1099-div", "1099-nec", "1099-r",
                                                    "1099-b",     "1099-k",     "1099-g",   "1099-sa",  "w2"};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The first match of a pattern anywhere in the text, with its groups copied out.
std::optional<std::vector<std::string>> search(const Regex& regex, std::string_view text) {
  std::optional<std::vector<std::string>> found;
  regex.replaceAll(text, [&](const Regex::Match& match) {
    if (!found) {
      std::vector<std::string> groups;
      for (std::size_t i = 0; i < 3; ++i) groups.emplace_back(match.group(i));
      found = std::move(groups);
    }
    return std::string(match.group(0));
  });
  return found;
}

}  // namespace

const std::vector<DocumentType>& documentTypes() {
  static const std::vector<DocumentType> types = {
      w2(),        form1099Int(),     form1099Div(),   form1099G(),       form1099Sa(),       form1099Nec(), form1099R(),
      form1099K(), form1099B(),       form1098(),      form1095A(),       propertyTax(),      vehicleTax(),  propertyInsurance(),
      dependent(), hsaContribution(), varnelAccount(), educationCredit(), estimatedPayment(), scheduleC(),   scheduleE()};
  return types;
}

const DocumentType* documentTypeById(std::string_view id) {
  for (const DocumentType& type : documentTypes()) {
    if (type.id == id) return &type;
  }
  return nullptr;
}

const DocumentType& k1DocumentType() {
  static const DocumentType type = scheduleK1();
  return type;
}

const DocumentType* documentTypeForIncomeDocument(std::string_view name, std::string_view documentTypeValue) {
  const std::string lowered = lower(name);
  const std::string declared = lower(documentTypeValue);
  if (declared == "k-1" || lowered.starts_with("k-1") || lowered.starts_with("k1")) return &k1DocumentType();
  if (const DocumentType* type = documentTypeById(declared); type && !declared.empty()) return type;
  if (const DocumentType* type = documentTypeById(lowered)) return type;
  for (const auto prefix : kIncomeNamePrefixes) {
    if (lowered.starts_with(prefix)) return documentTypeById(prefix);
  }
  const std::string beforeHyphen = lowered.substr(0, lowered.find('-'));
  return documentTypeById(beforeHyphen.empty() ? "w2" : beforeHyphen);
}

std::string documentSlug(std::string_view text) {
  std::string out;
  bool pendingHyphen = false;
  for (const char c : lower(trim(text))) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (pendingHyphen && !out.empty()) out += '-';
      pendingHyphen = false;
      out += c;
    } else {
      pendingHyphen = true;
    }
  }
  constexpr std::size_t kMaxSlug = 40;
  if (out.size() > kMaxSlug) out.resize(kMaxSlug);
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

std::optional<ChecklistMatch> documentTypeForChecklistItem(std::string_view itemText) {
  static const std::vector<Regex> patterns = [] {
    std::vector<Regex> out;
    for (const ChecklistRow& row : kChecklistRows) out.push_back(Regex::fromLiteral(row.pattern, /*caseless=*/true));
    return out;
  }();
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const auto groups = search(patterns[i], itemText);
    if (!groups) continue;
    const ChecklistRow& row = kChecklistRows[i];
    ChecklistMatch match;
    match.schemaId = row.typeId;
    match.schema = documentTypeById(row.typeId);
    match.dataKey = row.dataKey;
    match.documentDir = row.documentDir;
    const std::string captured = trim((*groups)[1]);
    if (!captured.empty()) {
      match.instanceLabel = captured;
      if (const std::string slug = documentSlug(captured); !slug.empty()) match.dataKey += "-" + slug;
    }
    return match;
  }
  return std::nullopt;
}

std::string_view fieldTypeName(FieldType type) {
  static constexpr std::array<std::string_view, 9> kNames = {"text",     "ssn",    "ein",      "date",   "select",
                                                             "currency", "number", "checkbox", "address"};
  return kNames[static_cast<std::size_t>(type)];
}

Json toJson(const DocumentField& field) {
  Json out = Json::object();
  out["name"] = field.name;
  out["label"] = field.label;
  out["type"] = fieldTypeName(field.type);
  if (field.required) out["required"] = true;
  if (!field.group.empty()) out["group"] = field.group;
  if (!field.placeholder.empty()) out["placeholder"] = field.placeholder;
  if (!field.helpText.empty()) out["helpText"] = field.helpText;
  if (!field.options.empty()) {
    Json options = Json::array();
    for (const SelectOption& option : field.options) options.push_back(Json{{"value", option.value}, {"label", option.label}});
    out["options"] = std::move(options);
  }
  return out;
}

Json toJson(const DocumentType& type) {
  Json out = Json::object();
  out["id"] = type.id;
  out["name"] = type.name;
  out["description"] = type.description;
  out["category"] = type.category;
  if (!type.irsFormNumber.empty()) out["irsFormNumber"] = type.irsFormNumber;
  out["acceptedFileTypes"] = type.acceptedFileTypes;
  out["dataKey"] = type.dataKey;
  Json fields = Json::array();
  for (const DocumentField& field : type.fields) fields.push_back(toJson(field));
  out["fields"] = std::move(fields);
  return out;
}

Json toJson(const ChecklistMatch& match) {
  return Json{{"schemaId", match.schemaId},
              {"schema", match.schema ? toJson(*match.schema) : Json()},
              {"dataKey", match.dataKey},
              {"documentDir", match.documentDir.empty() ? Json() : Json(match.documentDir)},
              {"instanceLabel", match.instanceLabel.empty() ? Json() : Json(match.instanceLabel)}};
}

}  // namespace ombrel
