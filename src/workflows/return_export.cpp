#include "workflows/return_export.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app_log.h"
#include "core/text.h"
#include "engine/computation_input.h"
#include "engine/computation_input_loader.h"
#include "engine/computation_result.h"
#include "engine/state_return.h"
#include "engine/workspace_return.h"
#include "forms/field_maps.h"
#include "forms/form_assets.h"
#include "forms/form_packet.h"
#include "frame/workspace_store.h"
#include "workflows/export_documents.h"
#include "workflows/export_folder.h"
#include "workflows/filing_instructions.h"
#include "workflows/return_validation.h"

namespace ombrel {
namespace {

constexpr const char* kLogScope = "export";
constexpr const char* kPacketPath = "federal/Form-1040.pdf";

int calendarYear(const ExportOptions& options) {
  if (options.currentYear > 0) return options.currentYear;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// The taxpayer document's `taxYear` as a whole number (numbers written as text count).
std::optional<int> documentTaxYear(const Json& taxpayer) {
  if (!taxpayer.is_object()) return std::nullopt;
  const auto found = taxpayer.find("taxYear");
  if (found == taxpayer.end()) return std::nullopt;
  if (found->is_number_integer()) return found->get<int>();
  if (found->is_number()) {
    const double value = found->get<double>();
    if (std::isfinite(value) && value == std::floor(value) && value > 0 && value < 10000) return static_cast<int>(value);
    return std::nullopt;
  }
  if (found->is_string()) {
    const std::string text = trim(found->get<std::string>());
    if (text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos) return std::stoi(text);
  }
  return std::nullopt;
}

std::string textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? trim(found->get<std::string>()) : std::string();
}

// The state of the mailing-address table: the first entry of `states`, "SC" when there is none.
std::string mailingState(const Json& taxpayer) {
  if (taxpayer.is_object()) {
    const auto states = taxpayer.find("states");
    if (states != taxpayer.end() && states->is_array() && !states->empty() && states->front().is_string()) {
      std::string state = trim(states->front().get<std::string>());
      for (char& c : state) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!state.empty()) return state;
    }
  }
  return "SC";
}

// The taxpayer's answer to the digital-asset question: `digitalAssets` true or false in the
// taxpayer document; anything else leaves it unanswered.
std::optional<bool> digitalAssetAnswer(const Json& taxpayer) {
  if (!taxpayer.is_object()) return std::nullopt;
  const auto found = taxpayer.find("digitalAssets");
  if (found == taxpayer.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::string fullName(const std::string& first, const std::string& last) {
  return first + " " + last;
}

Result<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<std::string>::failure("Could not read " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Result<std::string>::failure("Could not read " + path + ": " + std::strerror(errno));
  return Result<std::string>::success(text.str());
}

// The return an export is made of. Every document is read once, for the input, the state return
// and the export's own name, address and answers; without a taxpayer document there is nothing
// to export, and nothing is computed or written.
Result<WorkspaceReturn> computeExportedReturn(const WorkspaceStore& workspace) {
  AssembledInput assembled = assembleComputationInput(workspace);
  if (!assembled.taxpayer) return Result<WorkspaceReturn>::failure(kNoTaxpayerMessage);
  keepMarshallerNotes(workspace, assembled.notes);
  return computeAssembledReturn(std::move(assembled));
}

std::string documentsFolder(const WorkspaceStore& workspace) {
  return workspace.dataFolder() + "/documents";
}

// The dependents table: the child tax credit box for as many dependents as the return claims
// the credit for (the youngest first: a child under 17 is the one who qualifies), the
// other-dependent box for the rest.
std::vector<PacketDependent> dependentRows(const TaxComputationInput& input) {
  std::vector<PacketDependent> rows;
  std::vector<std::pair<int, std::size_t>> byAge;  // (birth year, descending later), position
  for (std::size_t i = 0; i < input.dependents.size(); ++i) {
    const Dependent& d = input.dependents[i];
    rows.push_back({trim(d.firstName), trim(d.lastName), d.ssn, d.relationship, d.isFullTimeStudent, d.isDisabled});
    const int year = d.dateOfBirth.size() >= 4 ? std::atoi(d.dateOfBirth.substr(0, 4).c_str()) : 0;
    byAge.emplace_back(-year, i);
  }
  std::stable_sort(byAge.begin(), byAge.end());
  const std::size_t children = static_cast<std::size_t>(std::max(0, input.childTaxCreditQualifying.value_or(0)));
  for (std::size_t k = 0; k < byAge.size(); ++k) {
    PacketDependent& row = rows[byAge[k].second];
    (k < children ? row.childTaxCredit : row.otherDependentCredit) = true;
  }
  return rows;
}

FormPacketRequest packetRequest(const WorkspaceStore& workspace, const WorkspaceReturn& computed, const Json& taxpayer,
                                const std::vector<std::string>& forms) {
  const TaxComputationInput& input = computed.input;
  FormPacketRequest request;
  for (const auto& key : forms) {
    const PacketForm* form = findPacketForm(key);
    if (!form) continue;
    // A form that cannot be obtained is left out without a message.
    if (auto bytes = loadFillInForm(workspace.dataFolder(), form->fileName)) request.formBytes[key] = std::move(*bytes);
  }
  request.lineItems = computed.federal.lineItems;
  // The age and blindness boxes of line 12d follow the persons the standard deduction counted.
  request.taxpayer = {trim(input.primary.firstName), trim(input.primary.lastName), input.primary.ssn, input.primary.isOver65,
                      input.primary.isBlind};
  if (input.spouse) {
    request.spouse = PacketPerson{trim(input.spouse->firstName), trim(input.spouse->lastName), input.spouse->ssn,
                                  input.spouse->isOver65, input.spouse->isBlind};
  }
  request.dependents = dependentRows(input);
  request.digitalAssets = digitalAssetAnswer(taxpayer);
  request.address = {textOf(taxpayer, "street"), textOf(taxpayer, "city"), textOf(taxpayer, "state"), textOf(taxpayer, "zip")};
  request.filingStatus = input.filingStatus;
  request.hsaCoverage = input.hsaCoverageType.value_or("family");
  for (const VehicleLoanInterest& loan : input.vehicleLoans) {
    if (loan.interest > 0 && !trim(loan.vin).empty()) request.vehicleVins.push_back(trim(loan.vin));
  }
  // The computation lists the input's businesses in order, then one for 1099-NEC income, which
  // belongs to the primary taxpayer.
  for (const auto& business : input.scheduleCBusinesses) {
    request.businessOwnedBySpouse.push_back(business.isSpouse);
    request.businesses.push_back({business.principalBusiness.value_or(""), business.businessCode.value_or(""), business.name,
                                  business.ein.value_or(""), business.address.value_or(""), business.cityStateZip.value_or(""),
                                  business.accountingMethod.value_or("")});
  }
  if (computed.federal.scheduleSE) {
    for (const auto& person : computed.federal.scheduleSE->persons) {
      if (person.seTax > 0) request.selfEmploymentOwnedBySpouse.push_back(person.owner == "spouse");
    }
  }
  if (computed.federal.form1099R) {
    for (const auto& person : computed.federal.form1099R->form5329) {
      request.earlyDistributionOwnedBySpouse.push_back(person.owner == "spouse");
    }
  }
  if (computed.federal.form7206 && computed.federal.scheduleC) {
    const auto& businesses = computed.federal.scheduleC->businesses;
    const int plan = computed.federal.form7206->planBusinessIndex;
    if (plan >= 0 && static_cast<std::size_t>(plan) < businesses.size()) {
      request.healthPlanOwnedBySpouse = businesses[static_cast<std::size_t>(plan)].isSpouse;
    }
  }
  if (computed.federal.scheduleD) request.form8949 = computed.federal.scheduleD->form8949;
  if (computed.federal.form4797) request.form4797 = computed.federal.form4797->saleResults;
  return request;
}

}  // namespace

Json toJson(const ExportResult& result) {
  Json out = Json::object();
  out["exportDir"] = result.exportDir;
  out["files"] = result.files;
  out["validationErrors"] = result.validationErrors;
  out["validationWarnings"] = result.validationWarnings;
  out["isRefund"] = result.isRefund;
  out["refundOrOwed"] = result.refundOrOwed;
  out["stateReturn"] = result.stateReturn;
  return out;
}

Result<ExportResult> generateReturn(const WorkspaceStore& workspace, const std::string& exportRoot,
                                    const ExportOptions& /*options*/) {
  using Failure = Result<ExportResult>;
  if (Status allowed = checkExportTarget(exportRoot, workspace.dataFolder()); !allowed) return Failure::failure(allowed.error());
  Result<WorkspaceReturn> computedResult = computeExportedReturn(workspace);
  if (!computedResult) return Failure::failure(computedResult.error());
  const WorkspaceReturn& computed = computedResult.value();
  const Json& taxpayer = *computed.taxpayer;
  const TaxComputationInput& input = computed.input;
  // The folder is named after the year of the return it holds: the document's tax year, or,
  // when it names none, the year the computation took (last year's return).
  const int year = documentTaxYear(taxpayer).value_or(input.taxYear);
  ValidationResult validation = validateReturn(input, computed.federal.lineItems);
  checkDigitalAssetAnswer(validation, digitalAssetAnswer(taxpayer));
  addUnreadableDocuments(validation, computed.unreadable);
  const Json federalJson = toJson(computed.federal);
  const Json stateJson = toJson(computed.stateReturn);

  ExportResult result;
  result.exportDir = exportRoot + "/Ombrel-" + std::to_string(year) + "-Return";
  result.validationErrors = static_cast<int>(validation.errors.size());
  result.validationWarnings = static_cast<int>(validation.warnings.size());
  result.refundOrOwed = computed.federal.refundOrOwed;
  result.isRefund = computed.federal.refundOrOwed >= 0;
  result.stateReturn = stateJson;
  result.validation = validation;

  Result<ExportFolder> begun = ExportFolder::begin(result.exportDir);
  if (!begun) return Failure::failure(begun.error());
  ExportFolder folder = std::move(begun).value();
  for (const char* sub : {"federal", "supporting"}) {
    if (Status made = folder.createFolder(sub); !made) return Failure::failure(made.error());
  }
  auto write = [&](const std::string& path, Status status) -> Status {
    if (status) result.files.push_back(path);
    return status;
  };

  Json returnData = Json::object();
  returnData["input"] = toJson(input);
  returnData["output"] = federalJson;
  returnData["validation"] = toJson(validation);
  returnData["residentState"] = computed.residentState;
  returnData["stateReturn"] = stateJson;
  if (Status s = write("return-data.json", folder.writeMaskedJson("return-data.json", returnData)); !s) {
    return Failure::failure(s.error());
  }

  const std::vector<std::string> forms = selectPacketForms(computed.federal);
  const FormPacketRequest request = packetRequest(workspace, computed, taxpayer, forms);
  if (!request.formBytes.empty()) {
    Result<FilledPacket> packet = fillFormPacket(request);
    if (packet) {
      if (Status s = write(kPacketPath, folder.writeBytes(kPacketPath, packet->pdf)); !s) return Failure::failure(s.error());
    } else {
      // Forms that do not open are left out; when none does there is no packet, not a failure.
      appLog::warn(kLogScope, "No fill-in form could be filled", Json{{"error", packet.error()}});
    }
  }

  if (Status copied = folder.copyFolder(documentsFolder(workspace), "supporting"); !copied)
    return Failure::failure(copied.error());
  result.files.push_back("supporting/");

  FilingInstructionsRequest filing;
  filing.state = mailingState(taxpayer);
  filing.isRefund = result.isRefund;
  filing.amount = std::fabs(result.refundOrOwed);
  filing.taxYear = input.taxYear;
  filing.filingStatus = input.filingStatus;
  const std::string instructions = renderFilingInstructions(buildFilingInstructions(filing));
  if (Status s = write("filing-instructions.md", folder.writeMaskedText("filing-instructions.md", instructions)); !s) {
    return Failure::failure(s.error());
  }

  const std::string guide = renderFreeFileGuide(year, federalJson);
  if (Status s = write("free-file-copy-guide.md", folder.writeMaskedText("free-file-copy-guide.md", guide)); !s) {
    return Failure::failure(s.error());
  }

  const std::string generatedAt = isoTimestamp(std::chrono::system_clock::now());
  ReturnSummaryFacts facts;
  facts.taxYear = year;
  facts.generatedAt = generatedAt;
  facts.taxpayerName = fullName(input.primary.firstName, input.primary.lastName);
  facts.filingStatus = filingStatusName(input.filingStatus);
  facts.federal = federalJson;
  facts.residentState = computed.residentState;
  facts.stateReturn = stateJson;
  facts.validation = validation;
  if (Status s = write("summary.md", folder.writeMaskedText("summary.md", renderReturnSummary(facts))); !s) {
    return Failure::failure(s.error());
  }

  const std::string readme = renderReturnReadme(year, generatedAt, result.files);
  if (Status s = write("README.md", folder.writeMaskedText("README.md", readme)); !s) return Failure::failure(s.error());

  if (Status committed = folder.commit(); !committed) return Failure::failure(committed.error());
  appLog::info(kLogScope, "Return exported",
               Json{{"exportDir", result.exportDir}, {"files", result.files.size()}, {"errors", result.validationErrors}});
  return Result<ExportResult>::success(std::move(result));
}

Result<FilledPacket> fillWorkspacePacket(const WorkspaceStore& workspace) {
  Result<WorkspaceReturn> computed = computeExportedReturn(workspace);
  if (!computed) return Result<FilledPacket>::failure(computed.error());
  const std::vector<std::string> forms = selectPacketForms(computed->federal);
  return fillFormPacket(packetRequest(workspace, computed.value(), *computed->taxpayer, forms));
}

Result<std::vector<std::string>> exportForTaxPro(const WorkspaceStore& workspace, const std::string& exportRoot,
                                                 const ExportOptions& options) {
  using Failure = Result<std::vector<std::string>>;
  const auto taxpayerDocument = workspace.readDocument("taxpayer");
  std::optional<Json> taxpayer;
  if (taxpayerDocument.ok() && taxpayerDocument.value()) taxpayer = *taxpayerDocument.value();
  const int year = (taxpayer ? documentTaxYear(*taxpayer) : std::nullopt).value_or(calendarYear(options));
  const std::string exportDir = exportRoot + "/Ombrel-" + std::to_string(year) + "-Export";
  if (Status allowed = checkExportTarget(exportDir, workspace.dataFolder()); !allowed) return Failure::failure(allowed.error());

  // The checklist is read before anything is written: without it the export fails whole.
  Result<std::string> checklist = readText(workspace.checklistReadPath(year, calendarYear(options)));
  if (!checklist) return Failure::failure(checklist.error());

  Result<ExportFolder> begun = ExportFolder::begin(exportDir);
  if (!begun) return Failure::failure(begun.error());
  ExportFolder folder = std::move(begun).value();
  for (const char* sub : {"income", "deductions", "documents", "expenses"}) {
    if (Status made = folder.createFolder(sub); !made) return Failure::failure(made.error());
  }
  std::vector<std::string> files;
  auto write = [&](const std::string& path, Status status) -> Status {
    if (status) files.push_back(path);
    return status;
  };

  if (Status s = write("checklist.md", folder.writeMaskedText("checklist.md", checklist.value())); !s) {
    return Failure::failure(s.error());
  }
  if (taxpayer) {
    if (Status s = write("taxpayer-info.json", folder.writeMaskedJson("taxpayer-info.json", *taxpayer)); !s) {
      return Failure::failure(s.error());
    }
  }
  std::vector<std::string> leftOut;
  for (const char* records : {"income", "deductions", "expenses"}) {
    const auto names = workspace.listDocuments(records);
    if (!names) continue;
    for (const std::string& name : names.value()) {
      const std::string path = std::string(records) + "/" + name + ".json";
      const auto record = workspace.readDocumentReporting(std::string(records) + "/" + name);
      if (!record.ok() || !record->value) {
        // A record that cannot be read is left out (masking needs its structure), and said so in
        // the log and the README, for the professional to ask for it.
        const std::string why = record.ok() ? record->problem : record.error();
        if (why.empty()) continue;  // removed meanwhile
        leftOut.push_back(path + " could not be read (" + why + "); it is not in this export");
        appLog::warn(kLogScope, leftOut.back());
        continue;
      }
      if (Status s = write(path, folder.writeMaskedJson(path, *record->value)); !s) return Failure::failure(s.error());
    }
  }
  if (std::filesystem::is_directory(documentsFolder(workspace))) {
    if (Status copied = folder.copyFolder(documentsFolder(workspace), "documents"); !copied)
      return Failure::failure(copied.error());
    files.push_back("documents/");
  }

  const std::string prompt = std::string(kTaxProSummaryInstructions) + "\n\nChecklist:\n" + checklist.value() +
                             "\n\nTaxpayer: " + (taxpayer ? taxpayer->dump() : std::string("null"));
  const CompletionResult completion =
      options.complete ? options.complete(prompt) : CompletionResult{"", "no AI service was given", 1};
  const std::string narrative = trim(completion.standardOutput);
  if (completion.code == 0 && !narrative.empty()) {
    if (Status s = write("summary.md", folder.writeMaskedText("summary.md", narrative + "\n")); !s) {
      return Failure::failure(s.error());
    }
  } else {
    appLog::warn(kLogScope, "Summary generation failed (optional):",
                 Json{{"error", completion.code == 0 ? std::string("empty reply") : completion.standardError}});
  }

  const std::string readme =
      renderTaxProReadme(year, isoTimestamp(std::chrono::system_clock::now()), countChecklist(checklist.value()), files, leftOut);
  if (Status s = folder.writeMaskedText("README.md", readme); !s) return Failure::failure(s.error());

  if (Status committed = folder.commit(); !committed) return Failure::failure(committed.error());
  appLog::info(kLogScope, "Records exported for a tax professional", Json{{"exportDir", exportDir}, {"files", files.size()}});
  return Result<std::vector<std::string>>::success(std::move(files));
}

}  // namespace ombrel
