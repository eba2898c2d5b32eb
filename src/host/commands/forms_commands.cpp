// Commands of the forms subsystem for the front end: the two exports of the current workspace,
// the preview of its filled packet, and what the return review's editing sections show.

#include "engine/workspace_return.h"
#include "forms/review_sections.h"
#include "frame/workspace_store.h"
#include "host/application_ai.h"
#include "host/command_table.h"
#include "host/commands/register.h"
#include "host/fs_scope.h"
#include "host/plugin_support.h"
#include "workflows/packet_preview.h"
#include "workflows/return_export.h"

namespace ombrel {

namespace {
std::vector<ArgSpec> exportArguments() {
  return {{"exportRoot", ArgKind::Folder}, {"create", ArgKind::Boolean, Presence::Optional}};
}

Result<Json> ok(Json value) {
  return Result<Json>::success(std::move(value));
}

// The workspace's document, or an empty record when it is absent or cannot be read.
Json documentOrEmpty(const std::string& name) {
  const auto document = currentWorkspace().readDocument(name);
  return document.ok() && document.value() ? *document.value() : Json::object();
}

int taxYearOf(const Json& taxpayer) {
  const auto it = taxpayer.find("taxYear");
  if (it != taxpayer.end() && it->is_number_integer()) return it->get<int>();
  if (it != taxpayer.end() && it->is_string()) return std::atoi(it->get<std::string>().c_str());
  return kDefaultTaxYear;
}

PacketPreviewCache& previewCache() {
  static auto* cache = new PacketPreviewCache();
  return *cache;
}

void registerReviewCommands(CommandTable& table) {
  // The fields, groups and lists one editing section of the return review shows.
  table.add("review_section", {{"section"}},
            [](const Json& args) { return reviewSectionDefinition(args.at("section").get<std::string>()); });
  // Which sections have their required data: {section id: true or false}. Income counts with
  // one income document; the computed sections (tax, state) once the return computes.
  table.add("review_progress", {}, [](const Json&) {
    Json progress = Json::object();
    for (const char* section : {"personal", "capital-gains", "gambling", "adjustments", "deductions", "credits", "payments"}) {
      const auto definition = reviewSectionDefinition(section);
      progress[section] =
          definition && sectionComplete(*definition, documentOrEmpty(definition->value("document", std::string())));
    }
    const auto income = currentWorkspace().listDocuments("income");
    progress["income"] = income.ok() && !income.value().empty();
    const bool computes = progress["income"].get<bool>() && computeWorkspaceReturn(currentWorkspace()).ok();
    progress["tax"] = computes;
    progress["state"] = computes;
    progress["review"] = false;
    return ok(std::move(progress));
  });
  // Standard against itemized for the workspace's deductions document, with the tax year's
  // rules and the computed return's AGI (for the medical floor) when the return computes.
  table.add("deduction_comparison", {}, [](const Json&) {
    const Json taxpayer = documentOrEmpty("taxpayer");
    const auto rules = rulesForYear(taxYearOf(taxpayer));
    const TaxRules& yearRules = rules ? **rules : defaultRules();
    const auto status = parseFilingStatus(taxpayer.value("filingStatus", std::string("single")));
    std::optional<double> agi;
    if (const auto computed = computeWorkspaceReturn(currentWorkspace())) agi = computed->federal.agi;
    return ok(toJson(compareDeductions(documentOrEmpty("deductions"), status.value_or(FilingStatus::Single), yearRules, agi)));
  });
  // Children for the child tax credit and other dependents, from the taxpayer's dependents.
  table.add("dependent_counts", {}, [](const Json&) {
    const Json taxpayer = documentOrEmpty("taxpayer");
    return ok(toJson(countDependents(taxpayer.value("dependents", Json::array()), taxYearOf(taxpayer))));
  });
  // Whether a date of birth makes the person 65 or older for the tax year (null: unreadable).
  table.add("age_65_or_older", {{"dateOfBirth"}, {"taxYear", ArgKind::Any}}, [](const Json& args) {
    const Json& year = args.at("taxYear");
    const int taxYear = year.is_number_integer() ? year.get<int>()
                        : year.is_string()       ? std::atoi(year.get<std::string>().c_str())
                                                 : 0;
    if (taxYear <= 0) return Result<Json>::failure("invalid args `taxYear` for command `age_65_or_older`: expected a year");
    const auto over = sixtyFiveOrOlder(args.at("dateOfBirth").get<std::string>(), taxYear);
    return ok(over ? Json(*over) : Json());
  });
  // Pages of the filled packet as PNG, `width` pixels wide: `count` pages (all when absent)
  // from index `first` (0 when absent). {key, formKeys, pageCount, first, cached, pages:
  // [{width, height, png (base64)}]}. The packet is filled and a page drawn again only after
  // the workspace changed.
  table.add(
      "packet_preview", {{"width", ArgKind::Any}, {"first", ArgKind::OptionalAny}, {"count", ArgKind::OptionalAny}},
      [](const Json& args) {
        const auto whole = [&](const char* name, int fallback) -> std::optional<int> {
          const auto it = args.find(name);
          if (it == args.end() || it->is_null()) return fallback;
          if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 100000) return std::nullopt;
          return static_cast<int>(it->get<long long>());
        };
        const auto width = whole("width", -1);
        const auto first = whole("first", 0);
        const auto count = whole("count", 100000);
        if (!width || *width < 0) {
          return Result<Json>::failure("invalid args `width` for command `packet_preview`: expected a whole number of pixels");
        }
        if (!first || !count) {
          return Result<Json>::failure("invalid args for command `packet_preview`: `first` and `count` are page numbers");
        }
        bool cached = false;
        const auto preview = previewCache().preview(currentWorkspace(), *width, *first, *count, &cached);
        if (!preview) return Result<Json>::failure(preview.error());
        Json pages = Json::array();
        for (const PreviewPage& page : preview->pages) {
          pages.push_back(Json{{"width", page.width}, {"height", page.height}, {"png", encodeBase64(page.png)}});
        }
        return ok(Json{{"key", preview->key},
                       {"formKeys", preview->formKeys},
                       {"pageCount", preview->pageCount},
                       {"first", preview->first},
                       {"cached", cached},
                       {"pages", std::move(pages)}});
      });
}

}  // namespace

void registerFormsCommands(CommandTable& table) {
  // "Generate Tax Return": the ExportResult of the Return folder written below `exportRoot`,
  // an existing folder inside the file-system scope (made first when the call says "create").
  table.add("generate_tax_return", exportArguments(), [](const CommandArgs& args) {
    const auto result = generateReturn(currentWorkspace(), args.path("exportRoot"));
    if (!result) return Result<Json>::failure(result.error());
    return Result<Json>::success(toJson(result.value()));
  });
  // "Export for Tax Pro": {"files"}, the paths written into the Export folder below `exportRoot`.
  table.add("export_for_tax_pro", exportArguments(), [](const CommandArgs& args) {
    const auto files = exportForTaxPro(currentWorkspace(), args.path("exportRoot"), ExportOptions{.complete = runCompletion});
    if (!files) return Result<Json>::failure(files.error());
    return Result<Json>::success(Json{{"files", files.value()}});
  });
  registerReviewCommands(table);
}

}  // namespace ombrel
