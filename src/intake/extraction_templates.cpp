#include "intake/extraction_templates.h"

#include <map>

namespace ombrel {
namespace {

// Field kinds of a schema: the example value shows the model what to write.
Json text() {
  return "";
}
Json amount() {
  return 0;
}
Json flag() {
  return false;
}

Json schemaOf(const std::string& type, std::initializer_list<std::pair<const char*, Json>> fields) {
  Json schema = Json::object();
  schema["documentType"] = type;
  for (const auto& [name, example] : fields) schema[name] = example;
  schema["confidence"] = 0.9;
  return schema;
}

const std::map<std::string, ExtractionTemplate>& templates() {
  static const std::map<std::string, ExtractionTemplate> all = {
      {"W-2",
       {schemaOf("W-2", {{"employer", text()},
                         {"ein", text()},
                         {"box1", amount()},
                         {"box2", amount()},
                         {"box3", amount()},
                         {"box4", amount()},
                         {"box5", amount()},
                         {"box6", amount()},
                         {"box12", Json::array({Json{{"code", "D"}, {"amount", 0}}})},
                         {"box13", Json{{"statutoryEmployee", false}, {"retirementPlan", false}, {"thirdPartySickPay", false}}},
                         {"box16", amount()},
                         {"box17", amount()},
                         {"state", text()}}),
        "W-2 box reference: 1=wages, 2=federal income tax withheld, 3=SS wages, 4=SS tax, 5=Medicare wages, 6=Medicare "
        "tax, 12=coded items (D=401k, DD=health), 13=checkboxes, 16=state wages, 17=state income tax."}},
      {"1099-INT",
       {schemaOf("1099-INT", {{"payer", text()},
                              {"box1", amount()},
                              {"box2", amount()},
                              {"box3", amount()},
                              {"box4", amount()},
                              {"box8", amount()},
                              {"box13", amount()}}),
        "1099-INT box reference: 1=interest income, 2=early withdrawal penalty, 3=US Treasury interest, 4=federal income "
        "tax withheld, 8=tax-exempt interest, 13=bond premium on tax-exempt bond."}},
      {"1099-DIV",
       {schemaOf("1099-DIV", {{"payer", text()},
                              {"box1a", amount()},
                              {"box1b", amount()},
                              {"box2a", amount()},
                              {"box2b", amount()},
                              {"box3", amount()},
                              {"box4", amount()},
                              {"box5", amount()},
                              {"box7", amount()}}),
        "1099-DIV box reference: 1a=ordinary dividends, 1b=qualified dividends, 2a=total capital gain distributions, "
        "2b=unrecaptured section 1250 gain, 3=nondividend distributions, 4=federal income tax withheld, 5=section 199A "
        "dividends, 7=foreign tax paid."}},
      {"1099-B",
       {schemaOf("1099-B", {{"payer", text()},
                            {"box1a", text()},
                            {"box1b", text()},
                            {"box1c", text()},
                            {"box1d", amount()},
                            {"box1e", amount()},
                            {"box1f", amount()},
                            {"box1g", amount()},
                            {"box2", "ST"},
                            {"basisReportedToIRS", flag()}}),
        "1099-B box reference: 1a=description of property, 1b=date acquired (YYYY-MM-DD), 1c=date sold (YYYY-MM-DD), "
        "1d=proceeds, 1e=cost or other basis, 1f=accrued market discount, 1g=wash sale loss disallowed, 2=ST/LT/Ord "
        "(short-term, long-term, or ordinary). Set basisReportedToIRS true if the \"covered\" box is checked."}},
      {"1099-R",
       {schemaOf("1099-R", {{"payer", text()},
                            {"box1", amount()},
                            {"box2a", amount()},
                            {"box2b", flag()},
                            {"box4", amount()},
                            {"box5", amount()},
                            {"box7", text()},
                            {"box7IraSepSimple", flag()},
                            {"box9b", amount()},
                            {"box12", text()}}),
        "1099-R box reference: 1=gross distribution, 2a=taxable amount, 2b=true if taxable amount not determined OR total "
        "distribution checkbox is set, 4=federal income tax withheld, 5=employee contributions/Roth basis recovered, "
        "7=distribution code (e.g. \"7\" normal, \"G\" rollover, \"1\" early), box7IraSepSimple=true if the \"IRA/SEP/SIMPLE\" "
        "box is checked, 9b=total Roth basis, 12=state."}},
      {"1099-NEC",
       {schemaOf("1099-NEC", {{"payer", text()}, {"box1", amount()}, {"box4", amount()}}),
        "1099-NEC box reference: 1=nonemployee compensation, 4=federal income tax withheld."}},
      {"1099-MISC",
       {schemaOf("1099-MISC", {{"payer", text()},
                               {"box1", amount()},
                               {"box2", amount()},
                               {"box3", amount()},
                               {"box4", amount()},
                               {"box7", amount()}}),
        "1099-MISC box reference: 1=rents, 2=royalties, 3=other income, 4=federal income tax withheld, 7=true if direct "
        "sales of $5,000+ (use 1 for true, 0 for false)."}},
      {"1099-K",
       {schemaOf("1099-K", {{"payer", text()}, {"grossPSEAmount", amount()}, {"state", text()}}),
        "1099-K reference: grossPSEAmount = box 1a (gross amount of payment card/third-party network transactions). "
        "state = the state listed in the state info section, if any."}},
      {"1098",
       {schemaOf("1098", {{"lender", text()},
                          {"box1", amount()},
                          {"box2", amount()},
                          {"box3", text()},
                          {"box4", amount()},
                          {"box5", amount()},
                          {"box6", amount()}}),
        "1098 (mortgage) box reference: 1=mortgage interest, 2=outstanding mortgage principal as of Jan 1, 3=mortgage "
        "origination date (YYYY-MM-DD), 4=refund of overpaid interest, 5=mortgage insurance premiums, 6=points paid on "
        "purchase of principal residence."}},
      {"1098-E",
       {schemaOf("1098-E", {{"lender", text()}, {"box1", amount()}}),
        "1098-E box reference: 1=student loan interest received by lender (deductible up to $2,500 above the line on "
        "Schedule 1)."}},
      {"1098-T",
       {schemaOf("1098-T", {{"school", text()}, {"box1", amount()}, {"box5", amount()}, {"box8", flag()}, {"box9", flag()}}),
        "1098-T box reference: 1=payments received for qualified tuition and related expenses, 5=scholarships or grants, "
        "8=true if at least half-time student, 9=true if a graduate student. Use box 1 minus box 5 as qualified expenses "
        "for AOTC/LLC."}},
      {"1095-A",
       {schemaOf("1095-A", {{"marketplaceId", text()},
                            {"policyNumber", text()},
                            {"recipientSSN", text()},
                            {"monthly", Json::array({Json{{"month", 1}, {"premium", 0}, {"slcsp", 0}, {"advancePTC", 0}}})},
                            {"annualPremium", amount()},
                            {"annualSLCSP", amount()},
                            {"annualAdvancePTC", amount()}}),
        "1095-A reference: Part III has 12 monthly rows with column A (monthly enrollment premium), B (monthly SLCSP — "
        "second lowest cost silver plan), C (monthly advance payment of premium tax credit). Also extract the annual "
        "totals at the bottom of Part III."}},
      {"5498-SA",
       {schemaOf("5498-SA", {{"trustee", text()},
                             {"box1", amount()},
                             {"box2", amount()},
                             {"box3", amount()},
                             {"box4", amount()},
                             {"box5", amount()},
                             {"box6", text()}}),
        "5498-SA (HSA contributions) box reference: 1=archer MSA contributions, 2=total HSA contributions for the year, "
        "3=total HSA contributions for next year made in current year, 4=rollovers, 5=fair market value of HSA on Dec "
        "31, 6=coverage type (HSA/Archer MSA/MA MSA)."}},
      {"5498",
       {schemaOf("5498", {{"trustee", text()}, {"box1", amount()}, {"box10", amount()}}),
        "5498 (IRA contributions) box reference: 1=traditional IRA contributions, 10=Roth IRA contributions."}},
      {"W-2G",
       {schemaOf("W-2G", {{"payer", text()}, {"box1", amount()}, {"box2", text()}, {"box4", amount()}, {"box15", amount()}}),
        "W-2G (gambling winnings) box reference: 1=reportable winnings, 2=date won, 4=federal income tax withheld, "
        "15=state income tax withheld."}},
      {"SSA-1099",
       {schemaOf("SSA-1099", {{"beneficiary", text()}, {"box5", amount()}, {"box6", amount()}}),
        "SSA-1099 box reference: 5=net benefits for the year (the figure that flows to 1040 line 6a; taxability computed "
        "per IRC §86), 6=voluntary federal income tax withheld."}},
      {"K-1",
       {schemaOf("K-1", {{"entityName", text()},
                         {"entityEIN", text()},
                         {"entityType", "1065"},
                         {"ordinaryBusinessIncome", amount()},
                         {"netRentalRealEstateIncome", amount()},
                         {"interestIncome", amount()},
                         {"dividendIncome", amount()},
                         {"royalties", amount()},
                         {"shortTermCapitalGain", amount()},
                         {"longTermCapitalGain", amount()},
                         {"section179", amount()},
                         {"section199ADeduction", amount()},
                         {"foreignTaxPaid", amount()},
                         {"federalWithholding", amount()}}),
        "K-1 reference: identify entity type (1065 partnership, 1120-S S-corp, 1041 trust/estate). Extract ordinary "
        "business income, net rental real estate income, interest, dividends, royalties, ST/LT capital gain, section 179 "
        "deduction, section 199A deduction, foreign tax paid, federal withholding. Box numbers vary by entity type."}},
  };
  return all;
}

}  // namespace

std::optional<ExtractionTemplate> extractionTemplateFor(const std::string& documentType) {
  const auto found = templates().find(documentType);
  if (found == templates().end()) return std::nullopt;
  return found->second;
}

std::size_t extractionTemplateCount() {
  return templates().size();
}

}  // namespace ombrel
