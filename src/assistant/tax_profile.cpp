#include "assistant/tax_profile.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>

#include "core/text.h"

namespace ombrel {

namespace {

constexpr double kHighIncome = 200'000;         // Schedule 2, Form 6251 and Form 8960 come into view above it
constexpr double kMedicareThreshold = 200'000;  // Form 8959, IRC §3101(b)(2)
constexpr double kMedicareThresholdMfs = 125'000;
constexpr double kEarnedIncomeCreditCeiling = 60'000;
constexpr int kMaxInferenceRounds = 5;
constexpr int kPendingQuestionsShown = 5;
constexpr int kCompleteAt = 60;

// ---- Flags by name, for documents, answers and JSON. ----

using Flag = bool TaxProfile::*;
const std::vector<std::pair<const char*, Flag>>& flagNames() {
  static const std::vector<std::pair<const char*, Flag>> names = {
      {"has1099NEC", &TaxProfile::has1099NEC},
      {"has1099B", &TaxProfile::has1099B},
      {"has1099R", &TaxProfile::has1099R},
      {"has1099Int", &TaxProfile::has1099Int},
      {"has1099Div", &TaxProfile::has1099Div},
      {"hasScheduleCBusiness", &TaxProfile::hasScheduleCBusiness},
      {"hasRentalProperty", &TaxProfile::hasRentalProperty},
      {"hasMortgage", &TaxProfile::hasMortgage},
      {"hasStudentLoans", &TaxProfile::hasStudentLoans},
      {"hasHSA", &TaxProfile::hasHSA},
      {"hasEducationExpenses", &TaxProfile::hasEducationExpenses},
      {"hasHomeSale", &TaxProfile::hasHomeSale},
      {"isOver65", &TaxProfile::isOver65},
      {"hasHealthInsurance", &TaxProfile::hasHealthInsurance},
      {"hasCleanVehicle", &TaxProfile::hasCleanVehicle},
      {"hasEnergyCredits", &TaxProfile::hasEnergyCredits},
      {"hasRetirementDistributions", &TaxProfile::hasRetirementDistributions},
      {"hasChildcare", &TaxProfile::hasChildcare},
  };
  return names;
}

// Amounts in document fields: absent 0, a number as it is, a boolean 0, text parsed as a
// decimal number (0 when it does not parse).
double amount(const Json& fields, const char* key) {
  const auto it = fields.find(key);
  return it == fields.end() ? 0 : profileAmount(*it);
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

void appendUnique(std::vector<std::string>& list, const std::string& item) {
  if (!contains(list, item)) list.push_back(item);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool hasSelfEmployment(const TaxProfile& p) {
  return p.has1099NEC || p.hasScheduleCBusiness || p.selfEmploymentIncome > 0;
}

// ---- Form inference. ----

enum class Tri { True, False, Uncertain };

Tri tri(bool value) {
  return value ? Tri::True : Tri::False;
}
Tri trueElseUncertain(bool value) {
  return value ? Tri::True : Tri::Uncertain;
}

struct FormRule {
  const char* form;
  std::function<Tri(const TaxProfile&)> condition;
  std::vector<std::string> dependencies;
  std::vector<std::string> triggers;
};

bool needsForm(const TaxProfile& p, const char* form) {
  return contains(p.requiredForms, form);
}

const std::vector<FormRule>& formRules() {
  static const std::vector<FormRule> rules = {
      {"Form1040", [](const TaxProfile&) { return Tri::True; }, {}, {}},
      {"ScheduleC", [](const TaxProfile& p) { return trueElseUncertain(hasSelfEmployment(p)); }, {}, {"1099-NEC", "1099-MISC"}},
      {"ScheduleSE", [](const TaxProfile& p) { return tri(needsForm(p, "ScheduleC")); }, {"ScheduleC"}, {}},
      {"ScheduleD", [](const TaxProfile& p) { return trueElseUncertain(p.has1099B); }, {}, {"1099-B"}},
      {"Form8949", [](const TaxProfile& p) { return tri(p.has1099B); }, {}, {"1099-B"}},
      {"ScheduleE", [](const TaxProfile& p) { return trueElseUncertain(p.hasRentalProperty); }, {}, {"ScheduleK1"}},
      {"ScheduleB",
       [](const TaxProfile& p) { return tri((p.has1099Int && p.totalW2Wages > 0) || p.has1099Div); },
       {},
       {"1099-INT", "1099-DIV"}},
      {"ScheduleA", [](const TaxProfile& p) { return trueElseUncertain(p.hasMortgage); }, {}, {"1098"}},
      {"Schedule1",
       [](const TaxProfile& p) {
         return tri(needsForm(p, "ScheduleC") || needsForm(p, "ScheduleSE") || p.hasStudentLoans || p.hasHSA || p.has1099R);
       },
       {"ScheduleC", "ScheduleSE"},
       {}},
      {"Schedule2", [](const TaxProfile& p) { return tri(p.estimatedAGI > kHighIncome); }, {}, {}},
      {"Schedule3",
       [](const TaxProfile& p) {
         return tri(p.hasEducationExpenses || p.hasChildcare || p.hasEnergyCredits || p.hasCleanVehicle);
       },
       {},
       {"1098-T"}},
      {"Form8889", [](const TaxProfile& p) { return trueElseUncertain(p.hasHSA); }, {}, {"5498-SA"}},
      {"Form8863", [](const TaxProfile& p) { return trueElseUncertain(p.hasEducationExpenses); }, {}, {"1098-T"}},
      {"Schedule8812", [](const TaxProfile& p) { return tri(p.dependents > 0); }, {}, {}},
      {"Form2441", [](const TaxProfile& p) { return tri(p.hasChildcare && p.dependents > 0); }, {}, {}},
      {"Form1099R",
       [](const TaxProfile& p) { return trueElseUncertain(p.has1099R || p.hasRetirementDistributions); },
       {},
       {"1099-R"}},
      {"Form8959",
       [](const TaxProfile& p) {
         const double threshold = p.filingStatus == "mfs" ? kMedicareThresholdMfs : kMedicareThreshold;
         return tri(p.totalMedicareWages + p.selfEmploymentIncome > threshold);
       },
       {},
       {}},
      {"Form8960",
       [](const TaxProfile& p) { return tri(p.estimatedAGI > kHighIncome && (p.has1099B || p.has1099Div || p.has1099Int)); },
       {},
       {}},
      {"Form6251", [](const TaxProfile& p) { return tri(p.estimatedAGI > kHighIncome); }, {}, {}},
      {"Form4562",
       [](const TaxProfile& p) { return tri(needsForm(p, "ScheduleC") || p.hasRentalProperty); },
       {"ScheduleC", "ScheduleE"},
       {}},
      {"Form4797", [](const TaxProfile&) { return Tri::Uncertain; }, {}, {}},
      {"Form8829", [](const TaxProfile& p) { return tri(needsForm(p, "ScheduleC")); }, {"ScheduleC"}, {}},
      {"Form8582", [](const TaxProfile& p) { return tri(p.hasRentalProperty); }, {"ScheduleE"}, {}},
      {"Form8936", [](const TaxProfile& p) { return trueElseUncertain(p.hasCleanVehicle); }, {}, {}},
      {"Form5695", [](const TaxProfile& p) { return trueElseUncertain(p.hasEnergyCredits); }, {}, {}},
      {"Form8962", [](const TaxProfile& p) { return trueElseUncertain(p.hasHealthInsurance); }, {}, {}},
      {"EarnedIncomeCredit", [](const TaxProfile& p) { return tri(p.estimatedAGI < kEarnedIncomeCreditCeiling); }, {}, {}},
      {"Form8995",
       [](const TaxProfile& p) { return tri(needsForm(p, "ScheduleC") || p.hasRentalProperty); },
       {"ScheduleC", "ScheduleE"},
       {}},
      {"ScheduleR", [](const TaxProfile& p) { return trueElseUncertain(p.isOver65); }, {}, {}},
      {"Form1099S", [](const TaxProfile& p) { return trueElseUncertain(p.hasHomeSale); }, {}, {"1099-S"}},
      {"Form1040ES", [](const TaxProfile& p) { return tri(needsForm(p, "ScheduleC")); }, {"ScheduleC"}, {}},
      {"Form1040V", [](const TaxProfile&) { return Tri::Uncertain; }, {}, {}},
  };
  return rules;
}

// ---- The question bank. ----

struct BankEntry {
  ProfileQuestion question;
  std::function<bool(const TaxProfile&)> skipped;
};

const std::vector<BankEntry>& bank() {
  auto yesNo = [](const char* id, double gain, const char* text, const char* context,
                  std::function<bool(const TaxProfile&)> skip) {
    return BankEntry{ProfileQuestion{id, "yes-no", text, context, {}, gain}, std::move(skip)};
  };
  auto never = [](const TaxProfile&) { return false; };
  auto noBusiness = [](const TaxProfile& p) { return !p.has1099NEC && !p.hasScheduleCBusiness; };
  static const std::vector<BankEntry> entries = {
      {ProfileQuestion{"filing-status",
                       "choice",
                       "What's your filing status?",
                       "This determines your tax brackets, standard deduction, and eligibility for various credits.",
                       {"Single", "Married Filing Jointly", "Married Filing Separately", "Head of Household"},
                       1},
       [](const TaxProfile& p) { return p.filingStatus.has_value(); }},
      {ProfileQuestion{"dependents",
                       "number",
                       "How many dependents do you have?",
                       "Dependents affect the Child Tax Credit, Head of Household status, and Earned Income Credit.",
                       {},
                       0.9},
       [](const TaxProfile& p) { return p.filingStatus.has_value() && p.dependents > 0; }},
      yesNo("self-employment", 0.85, "Did you have any self-employment income this year?",
            "Self-employment income requires Schedule C and Schedule SE for self-employment tax.", hasSelfEmployment),
      yesNo("rental-property", 0.8, "Did you rent out any property this year?",
            "Rental income is reported on Schedule E and may involve passive activity loss rules.",
            [](const TaxProfile& p) { return p.hasRentalProperty; }),
      yesNo("sold-stocks", 0.75, "Did you sell any stocks, bonds, or cryptocurrency?",
            "Investment sales are reported on Schedule D and may require Form 8949.",
            [](const TaxProfile& p) { return p.has1099B; }),
      yesNo("hsa-contributions", 0.6, "Did you contribute to a Health Savings Account (HSA)?",
            "HSA contributions are tax-deductible and reported on Form 8889.", [](const TaxProfile& p) { return p.hasHSA; }),
      yesNo("student-loans", 0.5, "Did you pay student loan interest this year?",
            "You may deduct up to $2,500 of student loan interest above the line.",
            [](const TaxProfile& p) { return p.hasStudentLoans; }),
      yesNo("education-expenses", 0.6, "Did anyone in your household attend college or have education expenses?",
            "Education credits (American Opportunity or Lifetime Learning) can save up to $2,500.",
            [](const TaxProfile& p) { return p.hasEducationExpenses; }),
      yesNo("home-sale", 0.55, "Did you buy or sell a home this year?",
            "Home sales may qualify for a capital gains exclusion up to $250K ($500K married).",
            [](const TaxProfile& p) { return p.hasHomeSale || p.hasMortgage; }),
      yesNo("clean-vehicle", 0.5, "Did you purchase an electric or clean vehicle?",
            "You may qualify for a tax credit up to $7,500 for new EVs or $4,000 for used.",
            [](const TaxProfile& p) { return p.hasCleanVehicle; }),
      yesNo("energy-credits", 0.45, "Did you make energy-efficient improvements to your home (solar, insulation, heat pump)?",
            "Residential energy credits can cover 30% of qualified improvements.",
            [](const TaxProfile& p) { return p.hasEnergyCredits; }),
      yesNo("over-65", 0.4, "Are you (or your spouse) age 65 or older?",
            "Taxpayers 65+ get a higher standard deduction and may qualify for Schedule R credit.",
            [](const TaxProfile& p) { return p.isOver65; }),
      yesNo("health-insurance", 0.4, "Did you have health insurance through the marketplace (ACA)?",
            "Marketplace insurance may involve the Premium Tax Credit (Form 8962).",
            [](const TaxProfile& p) { return p.hasHealthInsurance; }),
      yesNo("childcare", 0.5, "Did you pay for childcare so you could work?",
            "The Child and Dependent Care Credit can save up to $1,050 (one child) or $2,100 (two+).",
            [](const TaxProfile& p) { return p.hasChildcare || p.dependents == 0; }),
      yesNo("retirement-distributions", 0.55, "Did you receive distributions from a retirement account (401k, IRA, pension)?",
            "Retirement distributions may be taxable and early withdrawals may incur a 10% penalty.",
            [](const TaxProfile& p) { return p.has1099R || p.hasRetirementDistributions; }),
      yesNo("mortgage-interest", 0.5, "Did you pay mortgage interest on your home?",
            "Mortgage interest may be deductible if you itemize (Schedule A).",
            [](const TaxProfile& p) { return p.hasMortgage; }),
      yesNo("charitable-donations", 0.35, "Did you make charitable donations this year?",
            "Charitable contributions are deductible if you itemize on Schedule A.", never),
      yesNo("state-taxes-paid", 0.35, "Did you pay state income taxes or property taxes?",
            "State and local taxes (up to $10,000) can be deducted on Schedule A.", never),
      yesNo("estimated-tax-payments", 0.3, "Did you make estimated tax payments this year?",
            "Estimated payments reduce your balance due or increase your refund.", never),
      yesNo("foreign-income", 0.4, "Did you earn any income from foreign sources?",
            "Foreign income may require additional reporting and qualifies for the Foreign Tax Credit.", never),
      yesNo("alimony", 0.3, "Did you pay or receive alimony (from a pre-2019 agreement)?",
            "Alimony from pre-2019 agreements is deductible for the payer and taxable for the recipient.", never),
      yesNo("educator-expenses", 0.2, "Are you a K-12 teacher who paid for classroom supplies?",
            "Educators can deduct up to $300 for unreimbursed classroom expenses.", never),
      yesNo("gambling-winnings", 0.25, "Did you have gambling winnings or losses?",
            "Gambling winnings are taxable; losses are deductible up to the amount of winnings.", never),
      yesNo("medical-expenses", 0.3, "Did you have significant medical expenses (more than 7.5% of income)?",
            "Medical expenses exceeding 7.5% of AGI may be deductible on Schedule A.", never),
      yesNo("ira-contributions", 0.35, "Did you contribute to a traditional IRA?",
            "Traditional IRA contributions may be tax-deductible depending on income and plan coverage.", never),
      yesNo("business-use-vehicle", 0.3, "Did you use a vehicle for business purposes?",
            "Business vehicle use can be deducted on Schedule C using the standard mileage rate.", noBusiness),
      yesNo("home-office", 0.3, "Did you use part of your home exclusively for business?",
            "The home office deduction (Form 8829) can reduce self-employment income.", noBusiness),
      yesNo("disability-income", 0.2, "Did you receive disability income?",
            "Disability income may be taxable and affects Schedule R eligibility.", never),
      yesNo("adoption-expenses", 0.2, "Did you incur adoption expenses this year?",
            "The adoption credit can provide up to $16,810 per child.", never),
  };
  return entries;
}

// ---- Profile upkeep. ----

std::vector<UncertainField> uncertainFieldsOf(const TaxProfile& p) {
  std::vector<UncertainField> out;
  if (!p.filingStatus) {
    out.push_back(
        {"filingStatus", "Filing status determines tax brackets and standard deduction", "high", "What is your filing status?"});
  }
  if (p.documents.empty() && p.totalW2Wages <= 0 && !p.has1099NEC && !p.confirmedNoIncomeDocuments) {
    out.push_back({"incomeDocuments", "No income documents detected", "high", "Do you have any W-2 or 1099 forms?"});
  }
  return out;
}

int completionOf(const TaxProfile& p) {
  int points = 0;
  if (p.filingStatus) points += 20;
  if (!p.documents.empty()) points += 15;
  if (p.totalW2Wages > 0 || p.has1099NEC || p.selfEmploymentIncome > 0) points += 10;
  if (p.filingStatus) points += 10;  // the dependents count is always known (0 or more)
  if (!p.requiredForms.empty()) points += 15;
  if (p.uncertainFields.size() <= 2) points += 15;
  if (p.estimatedAGI > 0) points += 15;
  return static_cast<int>(std::lround(points / 100.0 * 100));
}

void refreshDerived(TaxProfile& p) {
  p.uncertainFields = uncertainFieldsOf(p);
  p.completionPercentage = completionOf(p);
}

TaxProfile profileFromDocuments(const std::vector<ProfileDocument>& documents) {
  TaxProfile p;
  p.documents = documents;
  for (const ProfileDocument& d : documents) {
    const Json& f = d.fields;
    if (d.type == "W-2") {
      const double wages = amount(f, "wages");
      p.totalW2Wages += wages;
      const double medicare = amount(f, "medicareWages");
      p.totalMedicareWages += medicare != 0 ? medicare : wages;
    } else if (d.type == "1099-NEC") {
      p.has1099NEC = true;
      p.selfEmploymentIncome += amount(f, "nonemployeeCompensation");
    } else if (d.type == "1099-B") {
      p.has1099B = true;
    } else if (d.type == "1099-R") {
      p.has1099R = true;
      p.hasRetirementDistributions = true;
    } else if (d.type == "1099-INT") {
      p.has1099Int = true;
    } else if (d.type == "1099-DIV") {
      p.has1099Div = true;
    } else if (d.type == "1099-MISC") {
      if (amount(f, "rents") > 0 || amount(f, "royalties") > 0) p.hasRentalProperty = true;
    } else if (d.type == "1098") {
      p.hasMortgage = true;
    } else if (d.type == "1098-E") {
      p.hasStudentLoans = true;
    } else if (d.type == "1098-T") {
      p.hasEducationExpenses = true;
    } else if (d.type == "5498-SA") {
      p.hasHSA = true;
    } else if (d.type == "1099-S") {
      p.hasHomeSale = true;
    } else if (d.type == "ScheduleK1") {
      if (amount(f, "rentalRealEstate") + amount(f, "netRentalIncome") > 0) p.hasRentalProperty = true;
      if (amount(f, "selfEmploymentIncome") > 0 || amount(f, "ordinaryBusinessIncome") > 0) {
        p.hasScheduleCBusiness = true;
        p.selfEmploymentIncome += amount(f, "selfEmploymentIncome");
      }
    } else if (d.type == "other" && amount(f, "rentReceived") > 0) {
      // A rental entered on Schedule E: rent received means a rental property.
      p.hasRentalProperty = true;
    }
  }
  p.estimatedAGI = p.totalW2Wages + p.selfEmploymentIncome;
  p.requiredForms = inferForms(p).required;
  refreshDerived(p);
  return p;
}

bool isYes(const Json& value) {
  return (value.is_boolean() && value.get<bool>()) || (value.is_string() && lower(trim(value.get<std::string>())) == "yes");
}

std::optional<std::string> answerText(const Json& value) {
  if (value.is_string()) {
    std::string text = trim(value.get<std::string>());
    if (!text.empty()) return text;
    return std::nullopt;
  }
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

double answerNumber(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return profileAmount(value);
  return 0;
}

// A filing status typed into a text field, read as one of the four choices when it names one.
std::string filingStatusChoice(const std::string& typed) {
  const std::string t = lower(typed);
  if (t.find("joint") != std::string::npos) return "Married Filing Jointly";
  if (t.find("separate") != std::string::npos) return "Married Filing Separately";
  if (t.find("head") != std::string::npos) return "Head of Household";
  if (t == "single") return "Single";
  return typed;
}

TaxProfile applyAnswer(const TaxProfile& before, const std::string& questionId, const Json& value) {
  TaxProfile p = before;
  const bool yes = isYes(value);
  if (questionId == "filing-status") {
    if (const auto text = answerText(value)) p.filingStatus = *text;
  } else if (questionId == "filingStatus") {
    if (const auto text = answerText(value)) p.filingStatus = filingStatusChoice(*text);
  } else if (questionId == "incomeDocuments") {
    // "No" settles the point; "yes" leaves it open until the documents are added.
    const bool no =
        (value.is_boolean() && !value.get<bool>()) || (value.is_string() && lower(trim(value.get<std::string>())) == "no");
    if (no) p.confirmedNoIncomeDocuments = true;
  } else if (questionId == "dependents") {
    p.dependents = std::max(0, static_cast<int>(answerNumber(value)));
  } else if (yes) {
    static const std::map<std::string, std::vector<Flag>> kFlags = {
        {"self-employment", {&TaxProfile::hasScheduleCBusiness}},
        {"rental-property", {&TaxProfile::hasRentalProperty}},
        {"sold-stocks", {&TaxProfile::has1099B}},
        {"hsa-contributions", {&TaxProfile::hasHSA}},
        {"student-loans", {&TaxProfile::hasStudentLoans}},
        {"education-expenses", {&TaxProfile::hasEducationExpenses}},
        {"home-sale", {&TaxProfile::hasHomeSale}},
        {"clean-vehicle", {&TaxProfile::hasCleanVehicle}},
        {"energy-credits", {&TaxProfile::hasEnergyCredits}},
        {"over-65", {&TaxProfile::isOver65}},
        {"health-insurance", {&TaxProfile::hasHealthInsurance}},
        {"childcare", {&TaxProfile::hasChildcare}},
        {"mortgage-interest", {&TaxProfile::hasMortgage}},
        {"retirement-distributions", {&TaxProfile::hasRetirementDistributions, &TaxProfile::has1099R}},
    };
    if (const auto it = kFlags.find(questionId); it != kFlags.end()) {
      for (const Flag flag : it->second) p.*flag = true;
    }
  }
  for (const std::string& form : inferForms(p).required) appendUnique(p.requiredForms, form);
  refreshDerived(p);
  return p;
}

std::string sessionIdNow() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return "session-" + std::to_string(ms);
}

Json stringList(const std::vector<std::string>& list) {
  return Json(list);
}

}  // namespace

double profileAmount(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return 0;
  // "$52,000.00" as typed on a form: the dollar sign and thousands separators are dropped.
  std::string text;
  for (const char c : trim(value.get<std::string>())) {
    if (c != '$' && c != ',') text += c;
  }
  double parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  return (!text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(parsed)) ? parsed : 0;
}

const std::vector<ProfileQuestion>& profileQuestionBank() {
  static const std::vector<ProfileQuestion> questions = [] {
    std::vector<ProfileQuestion> out;
    for (const BankEntry& entry : bank()) out.push_back(entry.question);
    return out;
  }();
  return questions;
}

InferredForms inferForms(const TaxProfile& profile) {
  std::vector<std::string> have = profile.requiredForms;
  InferredForms out;
  auto placed = [&](const std::string& form) {
    return contains(have, form) || contains(out.required, form) || contains(out.probable, form) || contains(out.uncertain, form);
  };
  bool changed = true;
  for (int round = 0; changed && round < kMaxInferenceRounds; ++round) {
    changed = false;
    for (const FormRule& rule : formRules()) {
      const std::string form = rule.form;
      if (placed(form)) continue;
      const bool triggered = std::any_of(profile.documents.begin(), profile.documents.end(),
                                         [&](const ProfileDocument& d) { return contains(rule.triggers, d.type); });
      // A dependency holds up a rule only while it is merely probable.
      const bool dependenciesMet = std::all_of(rule.dependencies.begin(), rule.dependencies.end(), [&](const std::string& dep) {
        return contains(have, dep) || contains(out.required, dep) || !contains(out.probable, dep);
      });
      if (!triggered && !dependenciesMet) continue;
      TaxProfile view = profile;
      for (const std::string& f : out.required) appendUnique(view.requiredForms, f);
      Tri result = Tri::Uncertain;
      try {
        result = rule.condition(view);
      } catch (...) {
        out.uncertain.push_back(form);
        continue;
      }
      if (result == Tri::True) {
        out.required.push_back(form);
        have.push_back(form);
        changed = true;
      } else if (result == Tri::Uncertain) {
        if (triggered) {
          out.probable.push_back(form);
          changed = true;
        } else {
          out.uncertain.push_back(form);
        }
      }
    }
  }
  return out;
}

std::vector<ProfileQuestion> openProfileQuestions(const TaxProfile& profile, const std::vector<std::string>& answered) {
  std::vector<ProfileQuestion> out;
  for (const BankEntry& entry : bank()) {
    if (entry.skipped(profile) || contains(answered, entry.question.id)) continue;
    out.push_back(entry.question);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ProfileQuestion& a, const ProfileQuestion& b) { return a.informationGain > b.informationGain; });
  return out;
}

std::optional<ProfileQuestion> nextProfileQuestion(const TaxProfile& profile, const std::vector<std::string>& answered) {
  auto open = openProfileQuestions(profile, answered);
  if (open.empty()) return std::nullopt;
  return open.front();
}

ProfileSession newProfileSession() {
  ProfileSession session;
  session.profile = profileFromDocuments({});
  session.sessionId = sessionIdNow();
  return session;
}

ProfileSession addProfileDocuments(const ProfileSession& session, const std::vector<ProfileDocument>& documents) {
  std::vector<ProfileDocument> all = session.profile.documents;
  all.insert(all.end(), documents.begin(), documents.end());
  ProfileSession out = session;
  const TaxProfile before = session.profile;
  out.profile = profileFromDocuments(all);
  // What was learnt from answers stays: the filing status, the dependents and the flags.
  out.profile.filingStatus = before.filingStatus;
  out.profile.dependents = before.dependents;
  out.profile.confirmedNoIncomeDocuments = before.confirmedNoIncomeDocuments;
  for (const auto& [name, flag] : flagNames()) out.profile.*flag = out.profile.*flag || before.*flag;
  for (const std::string& form : inferForms(out.profile).required) appendUnique(out.profile.requiredForms, form);
  refreshDerived(out.profile);
  return out;
}

std::pair<ProfileSession, AnswerResult> answerProfileQuestion(const ProfileSession& session, const std::string& questionId,
                                                              const Json& value) {
  ProfileSession next = session;
  next.profile = applyAnswer(session.profile, questionId, value);
  appendUnique(next.answeredQuestions, questionId);
  AnswerResult result;
  result.updatedProfile = next.profile;
  for (const std::string& form : next.profile.requiredForms) {
    if (!contains(session.profile.requiredForms, form)) result.formsAdded.push_back(form);
  }
  result.nextQuestion = nextProfileQuestion(next.profile, next.answeredQuestions);
  result.completionPercentage = next.profile.completionPercentage;
  result.isComplete = isProfileComplete(next);
  return {std::move(next), std::move(result)};
}

std::vector<ProfileSection> profileSections(const TaxProfile& p) {
  std::vector<ProfileSection> out;
  out.push_back({"personal", "Personal Information", p.filingStatus.has_value()});
  out.push_back(
      {"income", "Income", p.totalW2Wages > 0 || p.has1099NEC || p.selfEmploymentIncome > 0 || p.has1099Int || p.has1099Div});
  if (hasSelfEmployment(p)) out.push_back({"self-employment", "Self-Employment", needsForm(p, "ScheduleC")});
  if (p.has1099B) out.push_back({"investments", "Investments & Capital Gains", needsForm(p, "ScheduleD")});
  if (p.hasRentalProperty) out.push_back({"rental", "Rental Property", needsForm(p, "ScheduleE")});
  if (p.has1099R || p.hasRetirementDistributions) out.push_back({"retirement", "Retirement Income", needsForm(p, "Form1099R")});
  out.push_back({"deductions", "Deductions", true});
  if (p.dependents > 0 || p.hasEducationExpenses || p.hasChildcare || p.hasCleanVehicle || p.hasEnergyCredits) {
    out.push_back({"credits", "Tax Credits", false});
  }
  if (p.hasHSA) out.push_back({"hsa", "Health Savings Account", needsForm(p, "Form8889")});
  out.push_back({"review", "Review & File", false});
  return out;
}

bool isProfileComplete(const ProfileSession& session) {
  const TaxProfile& p = session.profile;
  const bool incomeEvidence =
      p.totalW2Wages > 0 || p.selfEmploymentIncome > 0 || p.has1099NEC || p.has1099B || p.has1099Int || p.has1099Div;
  return p.filingStatus.has_value() && incomeEvidence && p.completionPercentage >= kCompleteAt;
}

Json profileSummary(const ProfileSession& session) {
  const TaxProfile& p = session.profile;
  Json facts = Json::array();
  if (p.filingStatus) facts.push_back("Filing status: " + *p.filingStatus);
  if (p.totalW2Wages > 0) facts.push_back("W-2 wages: " + profileDollars(p.totalW2Wages));
  if (p.selfEmploymentIncome > 0) facts.push_back("Self-employment income: " + profileDollars(p.selfEmploymentIncome));
  if (p.dependents > 0) facts.push_back("Dependents: " + std::to_string(p.dependents));
  if (p.hasMortgage) facts.push_back("Has mortgage interest (Schedule A)");
  if (p.hasHSA) facts.push_back("Has HSA contributions (Form 8889)");
  if (p.hasStudentLoans) facts.push_back("Has student loan interest");
  if (p.hasEducationExpenses) facts.push_back("Has education expenses (Form 8863)");
  if (p.hasChildcare) facts.push_back("Has childcare expenses (Form 2441)");
  if (p.hasCleanVehicle) facts.push_back("Has clean vehicle credit (Form 8936)");
  if (p.hasEnergyCredits) facts.push_back("Has energy credits (Form 5695)");
  if (p.hasRentalProperty) facts.push_back("Has rental property (Schedule E)");
  const bool anyNext = nextProfileQuestion(p, session.answeredQuestions).has_value();
  const int pending = anyNext ? std::max(0, kPendingQuestionsShown - static_cast<int>(session.answeredQuestions.size())) : 0;
  return Json{{"filingStatus", p.filingStatus.value_or("Not set")},
              {"estimatedAGI", profileDollars(p.estimatedAGI)},
              {"documentCount", p.documents.size()},
              {"requiredForms", stringList(p.requiredForms)},
              {"completionPercentage", p.completionPercentage},
              {"keyFacts", std::move(facts)},
              {"pendingQuestions", pending}};
}

Json profileStatus(const ProfileSession& session) {
  const TaxProfile& p = session.profile;
  const InferredForms forms = inferForms(p);
  const auto next = nextProfileQuestion(p, session.answeredQuestions);
  Json uncertain = Json::array();
  for (const UncertainField& field : p.uncertainFields) uncertain.push_back(toJson(field));
  return Json{{"completionPercentage", p.completionPercentage},
              {"requiredForms", stringList(p.requiredForms)},
              {"probableForms", stringList(forms.probable)},
              {"uncertainForms", stringList(forms.uncertain)},
              {"nextQuestion", next ? toJson(*next) : Json()},
              {"uncertainFields", std::move(uncertain)},
              {"documentCount", p.documents.size()},
              {"estimatedAGI", p.estimatedAGI}};
}

std::string formTitle(const std::string& formId) {
  static const std::map<std::string, std::string> kTitles = {
      {"Form1040", "U.S. Individual Income Tax Return"},
      {"Schedule1", "Additional Income and Adjustments"},
      {"Schedule2", "Additional Taxes"},
      {"Schedule3", "Additional Credits and Payments"},
      {"ScheduleA", "Itemized Deductions"},
      {"ScheduleB", "Interest and Ordinary Dividends"},
      {"ScheduleC", "Profit or Loss From Business"},
      {"ScheduleD", "Capital Gains and Losses"},
      {"ScheduleE", "Supplemental Income and Loss"},
      {"ScheduleSE", "Self-Employment Tax"},
      {"Schedule8812", "Credits for Qualifying Children"},
      {"Form2441", "Child and Dependent Care Expenses"},
      {"Form8829", "Expenses for Business Use of Your Home"},
      {"Form8863", "Education Credits"},
      {"Form8889", "Health Savings Accounts (HSAs)"},
      {"Form8949", "Sales and Dispositions of Capital Assets"},
      {"Form8959", "Additional Medicare Tax"},
      {"Form8960", "Net Investment Income Tax"},
      {"Form8962", "Premium Tax Credit (PTC)"},
      {"Form8995", "Qualified Business Income Deduction"},
  };
  const auto it = kTitles.find(formId);
  return it == kTitles.end() ? std::string() : it->second;
}

std::string profileDollars(double value) {
  const bool negative = value < 0;
  const long long cents = std::llround(std::fabs(value) * 100);
  std::string whole = std::to_string(cents / 100);
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
  std::string out = (negative ? "-$" : "$") + whole;
  if (const long long part = cents % 100; part != 0) {
    out += part % 10 == 0 ? "." + std::to_string(part / 10) : (part < 10 ? ".0" : ".") + std::to_string(part);
  }
  return out;
}

Json toJson(const ProfileDocument& document) {
  return Json{
      {"type", document.type}, {"confidence", document.confidence}, {"source", document.source}, {"fields", document.fields}};
}

Json toJson(const UncertainField& field) {
  return Json{
      {"field", field.field}, {"reason", field.reason}, {"impact", field.impact}, {"suggestedQuestion", field.suggestedQuestion}};
}

Json toJson(const TaxProfile& p) {
  Json documents = Json::array();
  for (const ProfileDocument& d : p.documents) documents.push_back(toJson(d));
  Json out = Json{{"documents", std::move(documents)},
                  {"totalW2Wages", p.totalW2Wages},
                  {"totalMedicareWages", p.totalMedicareWages},
                  {"selfEmploymentIncome", p.selfEmploymentIncome},
                  {"estimatedAGI", p.estimatedAGI}};
  for (const auto& [name, flag] : flagNames()) out[name] = p.*flag;
  if (p.filingStatus) out["filingStatus"] = *p.filingStatus;
  out["dependents"] = p.dependents;
  out["requiredForms"] = stringList(p.requiredForms);
  out["completionPercentage"] = p.completionPercentage;
  Json uncertain = Json::array();
  for (const UncertainField& field : p.uncertainFields) uncertain.push_back(toJson(field));
  out["uncertainFields"] = std::move(uncertain);
  return out;
}

Json toJson(const ProfileQuestion& q) {
  Json out =
      Json{{"id", q.id}, {"type", q.type}, {"text", q.text}, {"context", q.context}, {"informationGain", q.informationGain}};
  if (!q.options.empty()) out["options"] = q.options;
  return out;
}

Json toJson(const AnswerResult& r) {
  return Json{{"updatedProfile", toJson(r.updatedProfile)},
              {"nextQuestion", r.nextQuestion ? toJson(*r.nextQuestion) : Json()},
              {"completionPercentage", r.completionPercentage},
              {"formsAdded", stringList(r.formsAdded)},
              {"isComplete", r.isComplete}};
}

Json toJson(const InferredForms& forms) {
  return Json{{"required", stringList(forms.required)},
              {"probable", stringList(forms.probable)},
              {"uncertain", stringList(forms.uncertain)}};
}

}  // namespace ombrel
