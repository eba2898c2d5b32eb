#include "engine/computation_input_loader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/app_log.h"
#include "core/text.h"
#include "engine/coercion.h"
#include "engine/computation_input_validation.h"
#include "engine/document_catalogue.h"
#include "engine/state_return.h"

namespace ombrel {

namespace {

using coerce::field;
using coerce::firstPresent;
using coerce::flag;
using coerce::nonEmptyText;
using coerce::number;
using coerce::optionalNumber;
using coerce::text;

constexpr const char* kPlaceholderSsn = "000-00-0000";
constexpr const char* kDefaultPersonBirthDate = "1990-01-01";
constexpr const char* kDefaultDependentBirthDate = "2000-01-01";
constexpr double kDefaultMonthsLived = 12;
constexpr int kChildTaxCreditAgeLimit = 17;  // under 17 at the end of the year, IRC §24(c)(1)
constexpr int kSeniorAge = 65;               // 65 or older at the end of the year, IRC §63(f)

// The income documents read even when the folder listing lacks them.
constexpr std::string_view kFixedIncomeNames[] = {"w2s",    "1099-int",      "1099-div", "1099-nec", "1099-r", "schedule-e",
                                                  "1099-b", "capital-gains", "ssa-1099", "k-1",      "k1s"};

constexpr std::string_view kEnergyCategories[] = {"solarElectric",  "solarWaterHeating", "smallWindEnergy", "geothermalHeatPump",
                                                  "batteryStorage", "insulation",        "windows",         "doors",
                                                  "heatPumps",      "waterHeaters",      "biomassStove",    "homeEnergyAudit"};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::string joinWords(const std::vector<std::string>& list, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < list.size(); ++i) out += (out.empty() ? "" : " ") + list[i];
  return out;
}

void putOptional(Json& out, const char* key, std::optional<double> value) {
  if (value) out[key] = *value;
}
void putPositive(Json& out, const char* key, double value) {
  if (value > 0) out[key] = value;
}

// What an unreadable document takes out of the return, in the words of its records.
std::string missingContentOf(const std::string& name) {
  static const std::map<std::string, std::string, std::less<>> kContents = {
      {"taxpayer", "its names, filing status and dependents are"},
      {"income/w2s", "its W-2s are"},
      {"income/1099-int", "its 1099-INT forms are"},
      {"income/1099-div", "its 1099-DIV forms are"},
      {"income/1099-nec", "its 1099-NEC forms are"},
      {"income/1099-r", "its 1099-R forms are"},
      {"income/1099-b", "its 1099-B sales are"},
      {"income/capital-gains", "its sales are"},
      {"income/ssa-1099", "its Social Security benefits are"},
      {"income/schedule-e", "its rental properties are"},
      {"income/schedule-c", "its businesses are"},
      {"income/k-1", "its Schedule K-1s are"},
      {"income/k1s", "its Schedule K-1s are"},
      {"income/w2g", "its gambling winnings are"},
      {"payments", "its tax payments are"},
      {"adjustments", "its adjustments are"},
      {"deductions", "its deductions are"},
      {"deductions/itemized", "its itemized deductions are"},
      {"credits", "its credits are"},
  };
  const auto it = kContents.find(name);
  return it == kContents.end() ? "its records are" : it->second;
}

// Workspace reads. A missing document is simply absent; one that is there but cannot be read
// (cut off, not JSON, too deep, a folder, a FIFO, ...) counts as absent too, but never silently:
// it leaves a note naming the file and the reason.
class Documents {
 public:
  explicit Documents(const DocumentReader& store) : m_store(store) {}

  std::optional<Json> read(const std::string& name) const {
    auto result = m_store.readDocumentReporting(name);
    if (!result) return std::nullopt;
    if (!result->problem.empty()) noteUnreadable(name, result->problem);
    if (result->value) m_read.push_back(name);
    return std::move(result.value().value);
  }
  Json object(const std::string& name) const {
    auto document = read(name);
    return document && document->is_object() ? std::move(*document) : Json::object();
  }
  static std::vector<Json> rowsOf(std::optional<Json> document) {
    std::vector<Json> out;
    if (!document) return out;
    if (document->is_array()) {
      for (auto& row : *document) out.push_back(std::move(row));
    } else if (document->is_object()) {
      out.push_back(std::move(*document));
    }
    return out;
  }
  std::vector<Json> rows(const std::string& name) const { return rowsOf(read(name)); }
  std::vector<std::string> list(const std::string& folder) const {
    auto result = m_store.listDocuments(folder);
    return result ? std::move(result).value() : std::vector<std::string>();
  }

  // A note for each value the assembler could not read as an amount, naming the document and
  // the key that hold it (the first document read that holds such a value).
  // The documents are read again for this: a note is rare, and keeping a copy of every
  // document read would double the cost of reading them.
  void noteUnreadableAmounts(const std::vector<Json>& values) const {
    if (values.empty()) return;
    std::vector<std::pair<std::string, Json>> documents;
    for (const auto& name : m_read) {
      auto again = m_store.readDocumentReporting(name);
      if (again && again->value) documents.emplace_back(name, std::move(*again->value));
    }
    for (const Json& value : values) {
      for (const auto& [name, document] : documents) {
        if (const auto key = keyHolding(document, value)) {
          const std::string file = name + ".json";
          const std::string shown = value.is_string() ? toCompactText(value) : std::string(value.type_name());
          const std::string reason = shown + " in " + *key + " is not an amount";
          m_notes.push_back(MarshallerNote{kUnreadableValueNote, file + ": " + reason + "; it counts as 0 in this return",
                                           Json{{"file", file}, {"field", *key}, {"reason", reason}}});
          break;
        }
      }
    }
  }

  std::vector<MarshallerNote> takeNotes() const { return std::move(m_notes); }

 private:
  void noteUnreadable(const std::string& name, const std::string& reason) const {
    const std::string file = name + ".json";
    for (const auto& note : m_notes)
      if (note.details && note.details->value("file", "") == file) return;
    m_notes.push_back(MarshallerNote{
        kUnreadableDocumentNote, file + " could not be read (" + reason + "); " + missingContentOf(name) + " not in this return",
        Json{{"file", file}, {"reason", reason}}});
  }

  // The key under which `value` sits somewhere in `document`, searched without recursion.
  static std::optional<std::string> keyHolding(const Json& document, const Json& value) {
    std::vector<const Json*> pending{&document};
    while (!pending.empty()) {
      const Json* node = pending.back();
      pending.pop_back();
      if (node->is_object()) {
        for (const auto& [key, child] : node->items()) {
          if (child == value) return key;
          if (child.is_structured()) pending.push_back(&child);
        }
      } else if (node->is_array()) {
        for (const Json& child : *node)
          if (child.is_structured()) pending.push_back(&child);
      }
    }
    return std::nullopt;
  }

  const DocumentReader& m_store;
  mutable std::vector<MarshallerNote> m_notes;
  mutable std::vector<std::string> m_read;  // the documents read, for naming bad amounts
};

// The object rows of every document of a folder whose name begins with one of the prefixes,
// in name order: the entry screens save one document per statement ("mortgage-first-bank").
std::vector<Json> rowsOfDocumentsNamed(const Documents& docs, const std::string& folder,
                                       std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> names = docs.list(folder);
  std::sort(names.begin(), names.end());
  std::vector<Json> out;
  for (const auto& name : names) {
    const std::string d = lower(name);
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return startsWith(d, p); })) continue;
    for (Json& row : docs.rows(folder + "/" + name)) {
      if (row.is_object()) out.push_back(std::move(row));
    }
  }
  return out;
}

// Estimated payments entered one by one ("info/estimated-payments..." documents): the four
// quarters, or the total when no quarter is given, of the federal payments and of the state's.
struct EnteredEstimatedPayments {
  double federal = 0;
  double state = 0;
};

EnteredEstimatedPayments estimatedPaymentsEntered(const Documents& docs) {
  EnteredEstimatedPayments out;
  for (const Json& row : rowsOfDocumentsNamed(docs, "info", {"estimated-payment"})) {
    const std::string paymentType = text(field(row, "paymentType"), "federal");
    double* total = paymentType == "federal" ? &out.federal : paymentType == "state" ? &out.state : nullptr;
    if (!total) continue;
    double quarters = 0;
    for (const char* key : {"q1", "q2", "q3", "q4"}) quarters += number(field(row, key));
    *total += quarters != 0 ? quarters : number(field(row, "totalPaid"));
  }
  return out;
}

// An address as readable text. The catalogue's address fields store {street, city, state, zip};
// those become "street, city, state zip" so the return and the hours lookup can use them.
std::string addressText(const Json* value) {
  if (!value) return {};
  if (value->is_string()) return value->get<std::string>();
  if (!value->is_object()) return {};
  const std::string street = text(field(*value, "street"));
  const std::string city = text(field(*value, "city"));
  const std::string state = text(field(*value, "state"));
  const std::string zip = text(field(*value, "zip"));
  std::string stateZip = state;
  if (!zip.empty()) stateZip += (stateZip.empty() ? "" : " ") + zip;
  std::string out;
  for (const std::string* part : std::initializer_list<const std::string*>{&street, &city, &stateZip}) {
    if (!part->empty()) out += (out.empty() ? "" : ", ") + *part;
  }
  return out;
}

// "address", else "propertyAddress": the first that is given as text or as an address object.
std::string rentalAddress(const Json& row) {
  const Json* address = field(row, "address");
  if (address && (address->is_string() || address->is_object())) return addressText(address);
  return addressText(field(row, "propertyAddress"));
}

// HSA coverage as the input spells it: "self" for self-only, "family"; nothing for anything
// else.
std::optional<std::string> hsaCoverageText(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  std::string text = value->get<std::string>();
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "self" || text == "self-only" || text == "selfonly" || text == "self only") return "self";
  if (text == "family") return "family";
  return std::nullopt;
}

std::optional<int> ageAtYearEnd(const std::string& dateOfBirth, int taxYear) {
  const auto year = coerce::birthYear(dateOfBirth);
  if (!year) return std::nullopt;
  return taxYear - *year;
}

// A person of the return: names, SSN and birth date with the shared defaults, and the age rule
// for 65 or older on December 31 (born on January 1 counts as the day before).
Json person(std::string firstName, std::string lastName, const Json* ssn, const Json* dateOfBirth, bool over65Flag, bool blind,
            int taxYear) {
  const std::string birthDate = text(dateOfBirth, kDefaultPersonBirthDate);
  const auto age = coerce::irsAgeAtYearEnd(birthDate, taxYear);
  Json out = Json::object();
  out["firstName"] = std::move(firstName);
  out["lastName"] = std::move(lastName);
  out["ssn"] = nonEmptyText(ssn).value_or(kPlaceholderSsn);
  out["dateOfBirth"] = birthDate;
  out["isOver65"] = over65Flag || (age && *age >= kSeniorAge);
  out["isBlind"] = blind;
  return out;
}

class Assembler {
 public:
  Assembler(const DocumentReader& store, int currentYear) : m_docs(store), m_currentYear(currentYear) {}

  AssembledInput run() {
    m_out.get_ref<Json::object_t&>().reserve(computationInputKeys().size());
    coerce::UnreadableAmounts unreadable;
    readMainDocuments();
    assembleTaxpayer();
    assembleIncomeFolder();
    assembleScheduleC();
    assembleAdjustments();
    assembleDeductions();
    assembleDependentCare();
    assembleEducation();
    assembleEnergy();
    assembleMarketplaceCoverage();
    assembleEstimatedPayments();
    assemble1099B();
    assembleGambling();
    assembleRealEstateHours();
    m_docs.noteUnreadableAmounts(unreadable.values());
    std::vector<MarshallerNote> notes = m_docs.takeNotes();
    for (auto& note : m_notes) notes.push_back(std::move(note));
    AssembledInput out;
    out.input = ordered();
    out.notes = std::move(notes);
    out.taxpayer = std::move(m_taxpayerDocument);
    out.payments = std::move(m_payments);
    out.stateEstimatedPaymentsEntered = m_stateEstimatedPaymentsEntered;
    return out;
  }

 private:
  // 1. The single-object documents.
  void readMainDocuments() {
    m_taxpayerDocument = m_docs.read("taxpayer");
    if (m_taxpayerDocument && m_taxpayerDocument->is_object()) m_taxpayer = *m_taxpayerDocument;
    m_adjustments = m_docs.object("adjustments");
    m_deductions = m_docs.object("deductions/itemized");
    const Json deductions = m_docs.object("deductions");
    for (const auto& [key, value] : deductions.items()) m_deductions[key] = value;  // "deductions" wins
    m_payments = m_docs.object("payments");
    m_credits = m_docs.object("credits");
  }

  // 2 to 6. Year, status, dependents, primary and spouse.
  void assembleTaxpayer() {
    const Json* year = field(m_taxpayer, "taxYear");
    const double taxYear = (!year || year->is_null()) ? m_currentYear - 1 : number(year);
    // A year far outside any int (a typo of many digits) is passed on as entered for the validator
    // to refuse; converting it would be undefined.
    const bool fitsAnInt = taxYear > -1e9 && taxYear < 1e9;
    m_taxYear = fitsAnInt ? static_cast<int>(taxYear) : 0;
    if (fitsAnInt && taxYear == static_cast<double>(m_taxYear)) {
      m_out["taxYear"] = m_taxYear;
    } else {
      m_out["taxYear"] = taxYear;  // a fractional year is passed on for the validator to refuse
    }
    const Json* status = field(m_taxpayer, "filingStatus");
    m_out["filingStatus"] = (!status || status->is_null()) ? Json("single") : *status;

    Json dependents = Json::array();
    int qualifying = 0;
    {
      for (const Json& entry : dependentEntries()) {
        const auto nameWords = words(text(field(entry, "name")));
        std::string firstName = text(field(entry, "firstName"));
        if (firstName.empty() && !nameWords.empty()) firstName = nameWords.front();
        std::string lastName = text(field(entry, "lastName"));
        if (lastName.empty()) lastName = joinWords(nameWords, 1);
        Json dependent = Json::object();
        dependent["firstName"] = firstName;
        dependent["lastName"] = lastName;
        const std::string ssn = nonEmptyText(field(entry, "ssn")).value_or(kPlaceholderSsn);
        dependent["ssn"] = ssn;
        const std::string birthDate = text(field(entry, "dateOfBirth"), kDefaultDependentBirthDate);
        dependent["dateOfBirth"] = birthDate;
        dependent["relationship"] = text(field(entry, "relationship"));
        // Months are stored as numbers by the screens; a number typed as text counts too.
        // "monthsLivedWithYou" and "isStudent" are the names earlier entry screens stored.
        dependent["monthsLived"] =
            optionalNumber(firstPresent(entry, {"monthsLived", "monthsLivedWithYou"})).value_or(kDefaultMonthsLived);
        dependent["isFullTimeStudent"] = flag(firstPresent(entry, {"isFullTimeStudent", "isStudent"}));
        dependent["isDisabled"] = flag(field(entry, "isDisabled"));
        dependents.push_back(std::move(dependent));

        const auto age = ageAtYearEnd(birthDate, m_taxYear);
        const bool realSsn = ssn != kPlaceholderSsn && std::any_of(ssn.begin(), ssn.end(), [](char c) {
                               return std::isdigit(static_cast<unsigned char>(c));
                             });
        if (age && *age < kChildTaxCreditAgeLimit && realSsn) ++qualifying;
      }
    }
    m_out["dependents"] = std::move(dependents);
    m_out["childTaxCreditQualifying"] = qualifying;

    const Json& t = m_taxpayer;
    m_out["primary"] =
        person(text(field(t, "primaryFirstName"), text(field(t, "firstName"))),
               text(field(t, "primaryLastName"), text(field(t, "lastName"))),
               nonEmptyText(field(t, "primarySSN")) ? field(t, "primarySSN") : field(t, "ssn"),
               field(t, "primaryDOB") && field(t, "primaryDOB")->is_string() ? field(t, "primaryDOB") : field(t, "dateOfBirth"),
               flag(field(t, "primaryIsOver65")), flag(field(t, "primaryIsBlind")), m_taxYear);

    if (const Json* spouse = field(t, "spouse"); spouse && spouse->is_object()) {
      m_out["spouse"] =
          person(text(field(*spouse, "firstName")), text(field(*spouse, "lastName")), field(*spouse, "ssn"),
                 field(*spouse, "dateOfBirth"), flag(field(*spouse, "isOver65")), flag(field(*spouse, "isBlind")), m_taxYear);
    } else if (nonEmptyValue(field(t, "spouseFirstName"))) {
      m_out["spouse"] =
          person(text(field(t, "spouseFirstName")), text(field(t, "spouseLastName")), field(t, "spouseSSN"),
                 field(t, "spouseDOB"), flag(field(t, "spouseIsOver65")), flag(field(t, "spouseIsBlind")), m_taxYear);
    }
    if (flag(field(t, "isRealEstateProfessional"))) m_out["isRealEstateProfessional"] = true;
    // The state picks the poverty guidelines of the premium tax credit (Alaska, Hawaii).
    if (std::string state = residentStateOf(t); !state.empty()) m_out["residentState"] = std::move(state);
  }

  // The taxpayer document's dependents, then those entered one by one as "info/dependent..."
  // documents; an entered dependent already listed (same SSN, or same name without one) counts once.
  std::vector<Json> dependentEntries() const {
    std::vector<Json> out;
    std::set<std::string> seen;
    auto identity = [](const Json& entry) {
      if (auto ssn = nonEmptyText(field(entry, "ssn")); ssn && *ssn != kPlaceholderSsn) return "ssn:" + *ssn;
      std::string name = text(field(entry, "firstName")) + " " + text(field(entry, "lastName"));
      if (name == " ") name = text(field(entry, "name"));
      return "name:" + lower(joinWords(words(name)));
    };
    if (const Json* list = field(m_taxpayer, "dependents"); list && list->is_array()) {
      for (const Json& entry : *list) {
        seen.insert(identity(entry));
        out.push_back(entry);
      }
    }
    for (Json& entry : legacyRows("info", {"dependent"})) {
      const std::string id = identity(entry);
      if (id == "name:" || !seen.insert(id).second) continue;
      out.push_back(std::move(entry));
    }
    return out;
  }

  static bool nonEmptyValue(const Json* value) {
    if (!value || value->is_null()) return false;
    if (value->is_string()) return !value->get_ref<const std::string&>().empty();
    if (value->is_boolean()) return value->get<bool>();
    return true;
  }

  // 7. Every document of the income folder, classified row by row.
  enum class Kind { None, W2, Int, Div, Nec, R, ScheduleE, CapitalGain, Ssa, K1, G, K, Sa };

  static Kind classify(const std::string& d, const std::string& t) {
    if (d == "w2s" || (startsWith(d, "w2") && !startsWith(d, "w2g")) || startsWith(d, "w-2") || t == "w2") return Kind::W2;
    if (startsWith(d, "1099-int") || t == "1099-int") return Kind::Int;
    if (startsWith(d, "1099-div") || t == "1099-div") return Kind::Div;
    if (startsWith(d, "1099-nec") || t == "1099-nec") return Kind::Nec;
    if (startsWith(d, "1099-r") || t == "1099-r") return Kind::R;
    if (startsWith(d, "schedule-e") || t == "schedule-e") return Kind::ScheduleE;
    if (startsWith(d, "1099-b") || d == "capital-gains" || t == "1099-b") return Kind::CapitalGain;
    if (startsWith(d, "ssa-1099") || t == "ssa-1099") return Kind::Ssa;
    if (startsWith(d, "k-1") || startsWith(d, "k1") || t == "k-1") return Kind::K1;
    if (startsWith(d, "1099-g") || t == "1099-g") return Kind::G;
    if (startsWith(d, "1099-k") || t == "1099-k") return Kind::K;
    if (startsWith(d, "1099-sa") || t == "1099-sa") return Kind::Sa;
    return Kind::None;
  }

  void assembleIncomeFolder() {
    // Sorted, so the order of entries never depends on the file system's directory order.
    std::vector<std::string> names = m_docs.list("income");
    std::sort(names.begin(), names.end());
    for (const auto fixed : kFixedIncomeNames) {
      if (std::find(names.begin(), names.end(), fixed) == names.end()) names.emplace_back(fixed);
    }
    Json w2s = Json::array(), ints = Json::array(), divs = Json::array(), necs = Json::array(), rs = Json::array();
    Json rentals = Json::array(), sales = Json::array(), k1s = Json::array();
    double qualifiedDividends = 0, socialSecurity = 0, passThrough = 0;

    for (const auto& name : names) {
      const std::string d = lower(name);
      auto document = m_docs.read("income/" + name);
      if (name == "w2g") m_winningsVisited = true;
      if (!document) continue;
      // The broker document "1099-b" holding a bare list is read once, as 1099-B
      // transactions (step 16), which keep the wash-sale and market-discount detail; seeing it
      // here too would report every sale twice.
      // (The exact name: step 16 reads exactly "income/1099-b", so a "1099-B" list stays here.)
      if (name == "1099-b") m_broker = *document;
      if (name == "w2g") m_winnings = *document;
      if (name == "1099-b" && isBrokerList(*document)) continue;
      const std::string path = "income/" + name;
      for (const Json& row : Documents::rowsOf(std::move(document))) {
        if (!row.is_object()) continue;
        const Kind kind = classify(d, lower(text(field(row, "documentType"))));
        switch (kind) {
          case Kind::W2:
            w2s.push_back(w2(row));
            readW2Extras(path, row);
            break;
          case Kind::Int:
            ints.push_back(interest(row));
            m_amtAdjustments += number(field(row, "privateBondInterest"));
            noteNotComputed(path, row, "1099-int", {"foreignTaxPaid"});
            break;
          case Kind::Div: {
            Json entry = dividend(row);
            qualifiedDividends += entry["qualifiedDividends"].get<double>();
            divs.push_back(std::move(entry));
            noteNotComputed(path, row, "1099-div", {"foreignTaxPaid"});
            break;
          }
          case Kind::Nec:
            necs.push_back(nec(row));
            break;
          case Kind::R:
            rs.push_back(retirement(row));
            break;
          case Kind::ScheduleE:
            rentals.push_back(rental(row));
            m_scheduleERows.push_back(row);
            break;
          case Kind::CapitalGain:
            if (auto sale = capitalGain(row)) sales.push_back(std::move(*sale));
            noteNotComputed(path, row, "1099-b", {"fedWithholding"});
            break;
          case Kind::Ssa:
            socialSecurity += number(field(row, "netBenefits"));
            break;
          case Kind::K1:
            k1(row, k1s, ints, divs, sales, passThrough);
            break;
          case Kind::G:
            noteNotComputed(path, row, "1099-g", {"unemployment", "fedWithholding"});
            break;
          case Kind::K:
            noteNotComputed(path, row, "1099-k", {"grossAmount", "fedWithholding"});
            break;
          case Kind::Sa:
            readHsaDistribution(row);
            break;
          case Kind::None:
            break;
        }
      }
    }
    // Rental documents saved under "expenses" by earlier versions of the entry screens.
    for (const Json& row : legacyRows("expenses", {"schedule-e", "depreciation"})) {
      rentals.push_back(rental(row));
      m_scheduleERows.push_back(row);
    }
    m_out["w2s"] = std::move(w2s);
    m_out["income1099Int"] = std::move(ints);
    m_out["income1099Div"] = std::move(divs);
    m_out["income1099NEC"] = std::move(necs);
    m_out["scheduleEProperties"] = std::move(rentals);
    if (passThrough != 0) m_out["passThroughIncome"] = passThrough;
    if (!k1s.empty()) m_out["scheduleK1s"] = std::move(k1s);
    m_out["capitalGainTransactions"] = std::move(sales);
    putPositive(m_out, "qualifiedDividends", qualifiedDividends);
    putPositive(m_out, "socialSecurityBenefits", socialSecurity);
    if (!rs.empty()) m_out["form1099RDistributions"] = std::move(rs);
  }

  static std::string payerOf(const Json& row) { return text(field(row, "payer"), text(field(row, "payerName"))); }

  static Json w2(const Json& row) {
    Json out = Json::object();
    out["employer"] = text(field(row, "employer"), text(field(row, "employerName")));
    const std::string ein = text(field(row, "ein"), text(field(row, "employerEin")));
    if (!ein.empty()) out["ein"] = ein;
    for (const char* key : {"wages", "fedWithholding", "ssWages", "ssTax", "medicareWages", "medicareTax"}) {
      out[key] = number(field(row, key));
    }
    putOptional(out, "stateWages", optionalNumber(field(row, "stateWages")));
    putOptional(out, "stateTax", optionalNumber(field(row, "stateTax")));
    if (const Json* state = field(row, "state"); state && state->is_string()) {
      out["state"] = *state;
    } else if (const Json* abbrev = field(row, "stateAbbrev"); abbrev && abbrev->is_string()) {
      out["state"] = *abbrev;
    }
    out["isSpouse"] = flag(field(row, "isSpouse"));
    return out;
  }

  static Json interest(const Json& row) {
    Json out = Json::object();
    out["payer"] = payerOf(row);
    out["interest"] = number(firstPresent(row, {"interest", "interestIncome"}));
    putOptional(out, "earlyWithdrawalPenalty", optionalNumber(field(row, "earlyWithdrawalPenalty")));
    putOptional(out, "usBondInterest", optionalNumber(field(row, "usBondInterest")));
    putOptional(out, "fedWithholding", optionalNumber(field(row, "fedWithholding")));
    putOptional(out, "taxExemptInterest", optionalNumber(field(row, "taxExemptInterest")));
    return out;
  }

  static Json dividend(const Json& row) {
    Json out = Json::object();
    out["payer"] = payerOf(row);
    out["ordinaryDividends"] = number(field(row, "ordinaryDividends"));
    out["qualifiedDividends"] = number(field(row, "qualifiedDividends"));
    putOptional(out, "capitalGainDist", optionalNumber(field(row, "capitalGainDist")));
    putOptional(out, "fedWithholding", optionalNumber(field(row, "fedWithholding")));
    return out;
  }

  static Json nec(const Json& row) {
    Json out = Json::object();
    out["payer"] = payerOf(row);
    out["nonemployeeCompensation"] = number(firstPresent(row, {"nonemployeeCompensation", "nonemployeeComp", "box1"}));
    putOptional(out, "fedWithholding", optionalNumber(field(row, "fedWithholding")));
    return out;
  }

  static Json retirement(const Json& row) {
    Json out = Json::object();
    out["payer"] = payerOf(row);
    out["grossDistribution"] = number(field(row, "grossDistribution"));
    putOptional(out, "taxableAmount", optionalNumber(field(row, "taxableAmount")));
    out["distributionCode"] = text(field(row, "distributionCode"));
    putOptional(out, "fedWithholding", optionalNumber(field(row, "fedWithholding")));
    out["isRothQualified"] = flag(field(row, "isRothQualified"));
    out["iraSepSimple"] = flag(field(row, "iraSepSimple"));
    if (flag(field(row, "isSpouse"))) out["isSpouse"] = true;
    return out;
  }

  static Json rental(const Json& row) {
    double expenses = 0;
    for (const auto& aliases :
         std::initializer_list<std::initializer_list<std::string_view>>{{"advertising"},
                                                                        {"auto"},
                                                                        {"cleaning"},
                                                                        {"commissions"},
                                                                        {"insuranceExpense", "insurance"},
                                                                        {"legal"},
                                                                        {"management"},
                                                                        {"mortgageInterest"},
                                                                        {"otherInterest"},
                                                                        {"repairs"},
                                                                        {"supplies"},
                                                                        {"propertyTaxes", "taxes"},
                                                                        {"utilities"},
                                                                        {"depreciationExpense", "depreciation"},
                                                                        {"otherExpenses"}}) {
      expenses += number(firstPresent(row, aliases));
    }
    Json out = Json::object();
    out["address"] = rentalAddress(row);
    out["rentReceived"] = number(field(row, "rentReceived"));
    const double given = number(field(row, "totalExpenses"));
    out["totalExpenses"] = given > 0 ? given : expenses;
    putOptional(out, "mortgageInterest", optionalNumber(field(row, "mortgageInterest")));
    putOptional(out, "depreciation", optionalNumber(firstPresent(row, {"depreciation", "depreciationExpense"})));
    putOptional(out, "taxes", optionalNumber(firstPresent(row, {"taxes", "propertyTaxes"})));
    putOptional(out, "insurance", optionalNumber(firstPresent(row, {"insurance", "insuranceExpense"})));
    putOptional(out, "repairs", optionalNumber(field(row, "repairs")));
    if (const Json* qbi = field(row, "qbiTradeOrBusiness"); qbi && qbi->is_boolean()) out["qbiTradeOrBusiness"] = *qbi;
    return out;
  }

  static std::optional<Json> capitalGain(const Json& row) {
    const double proceeds = number(field(row, "proceeds"));
    const double costBasis = number(field(row, "costBasis"));
    if (!(proceeds > 0 || costBasis > 0)) return std::nullopt;
    Json out = Json::object();
    out["description"] = text(field(row, "description"), "1099-B sale");
    if (const Json* acquired = field(row, "dateAcquired"); acquired && acquired->is_string()) out["dateAcquired"] = *acquired;
    out["dateSold"] = text(field(row, "dateSold"));
    out["proceeds"] = proceeds;
    out["costBasis"] = costBasis;
    const Json* shortTerm = field(row, "isShortTerm");
    out["isShortTerm"] = !(shortTerm && shortTerm->is_boolean() && !shortTerm->get<bool>());
    return out;
  }

  static bool present(const Json& row, std::string_view key) {
    const Json* value = field(row, key);
    return value && !value->is_null();
  }

  static void k1(const Json& row, Json& k1s, Json& ints, Json& divs, Json& sales, double& passThrough) {
    // Interest, dividends and long-term gains pass through to the partner's own schedules
    // (Schedule B, Schedule D) whatever form the row takes; without this a K-1 entered with its
    // entity type would lose them.
    const std::string payer = text(field(row, "entityName"), "K-1");
    if (const double value = number(field(row, "interestIncome")); value > 0) {
      ints.push_back(Json{{"payer", payer}, {"interest", value}});
    }
    if (const double value = number(field(row, "dividendIncome")); value > 0) {
      const double qualified = std::clamp(number(field(row, "qualifiedDividends")), 0.0, value);
      divs.push_back(Json{{"payer", payer}, {"ordinaryDividends", value}, {"qualifiedDividends", qualified}});
    }
    if (const double gain = number(field(row, "netLongTermCapitalGain")); gain != 0) {
      sales.push_back(Json{{"description", payer + " K-1 net long-term capital gain (loss)"},
                           {"dateSold", ""},
                           {"proceeds", std::max(gain, 0.0)},
                           {"costBasis", std::max(-gain, 0.0)},
                           {"isShortTerm", false}});
    }
    const Json* entityType = field(row, "entityType");
    const bool hasEntityType =
        entityType && !entityType->is_null() && !(entityType->is_string() && entityType->get_ref<const std::string&>().empty());
    const bool structured = hasEntityType || present(row, "ordinaryIncome") || present(row, "selfEmploymentEarnings") ||
                            present(row, "section199AQBI") || present(row, "guaranteedPayments") || present(row, "isSpouse");
    if (structured) {
      Json out = Json::object();
      out["entityName"] = text(field(row, "entityName"), "K-1 Entity");
      const std::string type = text(entityType);
      out["entityType"] = (type == "s-corp" || type == "trust") ? type : "partnership";
      if (const double ordinary = number(firstPresent(row, {"ordinaryIncome", "ordinaryBusinessIncome"})); ordinary != 0) {
        out["ordinaryBusinessIncome"] = ordinary;
      }
      if (const double rental = number(firstPresent(row, {"rentalIncome", "netRentalRealEstateIncome"})); rental != 0) {
        out["netRentalRealEstateIncome"] = rental;
      }
      putOptional(out, "guaranteedPayments", optionalNumber(field(row, "guaranteedPayments")));
      putOptional(out, "section199AIncome", optionalNumber(field(row, "section199AQBI")));
      putOptional(out, "selfEmploymentEarnings", optionalNumber(field(row, "selfEmploymentEarnings")));
      out["isSpouse"] = flag(field(row, "isSpouse"));
      k1s.push_back(std::move(out));
      return;
    }
    passThrough += number(firstPresent(row, {"ordinaryIncome", "ordinaryBusinessIncome"})) +
                   number(firstPresent(row, {"rentalIncome", "netRentalRealEstateIncome"}));
  }

  // W-2 boxes that belong to other parts of the return: box 10 (dependent care benefits,
  // Form 2441 Part III) and box 12 code W (employer HSA contributions, Form 8889 line 9).
  void readW2Extras(const std::string& path, const Json& row) {
    m_w2DependentCareBenefits += number(field(row, "dependentCareBenefits"));
    // Schedule 1-A lines 4a and 14a: the parts of box 1 the employer reports as qualified tips
    // and qualified overtime premium.
    m_w2QualifiedTips += number(field(row, "qualifiedTips"));
    m_w2QualifiedOvertime += number(field(row, "qualifiedOvertime"));
    for (const char* box : {"box12a", "box12b", "box12c", "box12d"}) {
      const std::string code = lower(joinWords(words(text(field(row, std::string(box) + "_code")))));
      if (code == "w") m_w2HsaEmployerContributions += number(field(row, std::string(box) + "_amount"));
    }
    noteNotComputed(path, row, "w2", {"allocatedTips"});
  }

  // 1099-SA: an HSA distribution (not an Archer or Medicare Advantage MSA).
  void readHsaDistribution(const Json& row) {
    const std::string account = text(field(row, "accountType"));
    if (!account.empty() && account != "hsa") return;
    m_hsaDistributions += number(field(row, "grossDistribution"));
  }

  // Amounts a document holds that the computation has no place for yet: listed in the notes so
  // the user sees them, rather than dropped without a word.
  void noteNotComputed(const std::string& path, const Json& row, std::string_view typeId,
                       std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) {
      const double amount = number(field(row, key));
      if (amount == 0) continue;
      std::string label(key);
      // The catalogue is looked at only for a note to make: most documents need none.
      if (const DocumentType* type = documentTypeById(typeId)) {
        for (const DocumentField& f : type->fields) {
          if (f.name == key) label = f.label;
        }
      }
      m_notes.push_back(MarshallerNote{
          "entered-not-computed",
          label + " of " + money(amount) + " on " + path +
              " is kept with your records but is not part of the computed return yet; report it on the return by hand "
              "before filing.",
          Json{{"document", path}, {"field", std::string(key)}, {"amount", amount}}});
    }
  }

  std::vector<Json> legacyRows(const std::string& folder, std::initializer_list<std::string_view> prefixes) const {
    return rowsOfDocumentsNamed(m_docs, folder, prefixes);
  }

  // 8. Schedule C businesses.
  void assembleScheduleC() {
    // Each expense key of the business record and the line of Schedule C Part II it belongs on.
    constexpr std::pair<std::string_view, std::string_view> kExpenseKeys[] = {{"advertising", "8"},
                                                                              {"carExpenses", "9"},
                                                                              {"commissions", "10"},
                                                                              {"contractLabor", "11"},
                                                                              {"depletion", "12"},
                                                                              {"depreciation", "13"},
                                                                              {"employeeBenefits", "14"},
                                                                              {"insurance", "15"},
                                                                              {"mortgageInterest", "16a"},
                                                                              {"interest", "16b"},
                                                                              {"legal", "17"},
                                                                              {"officeExpense", "18"},
                                                                              {"pensionPlans", "19"},
                                                                              {"vehicleRent", "20a"},
                                                                              {"rent", "20b"},
                                                                              {"repairs", "21"},
                                                                              {"supplies", "22"},
                                                                              {"taxes", "23"},
                                                                              {"travel", "24a"},
                                                                              {"meals", "24b"},
                                                                              {"utilities", "25"},
                                                                              {"wages", "26"},
                                                                              {"otherExpenses", "27a"}};
    Json businesses = Json::array();
    std::vector<Json> rows = m_docs.rows("income/schedule-c");
    for (Json& row : legacyRows("expenses", {"schedule-c"})) rows.push_back(std::move(row));
    for (const Json& row : rows) {
      if (!row.is_object()) continue;
      Json out = Json::object();
      const std::string name = text(field(row, "name"), text(field(row, "businessName"), "Business"));
      out["name"] = name;
      if (const Json* ein = field(row, "ein"); ein && ein->is_string()) {
        out["ein"] = *ein;
      } else if (const Json* alias = field(row, "businessEin"); alias && alias->is_string()) {
        out["ein"] = *alias;
      }
      const double gross = number(field(row, "grossReceipts"));
      out["grossReceipts"] = gross;
      const auto returns = optionalNumber(firstPresent(row, {"returnsAndAllowances", "returns"}));
      putOptional(out, "returnsAndAllowances", returns);
      const auto cogs = optionalNumber(field(row, "cogs"));
      putOptional(out, "cogs", cogs);

      double expenses = 0;
      Json itemised = Json::array();
      for (const auto& [key, line] : kExpenseKeys) {
        const double amount = number(field(row, key));
        expenses += amount;
        if (amount > 0) itemised.push_back({{"line", std::string(line)}, {"amount", amount}});
      }
      if (!itemised.empty()) out["expenses"] = std::move(itemised);
      putBusinessIdentity(row, out);
      const Json* homeOffice = field(row, "homeOffice");
      const bool hasRecord = homeOffice && homeOffice->is_object();
      const bool regular =
          hasRecord || text(field(row, "homeOfficeMethod")) == "regular" || number(field(row, "totalHomeSqFt")) > 0;
      const double line30 = (homeOffice && homeOffice->is_number() && !regular) ? number(homeOffice) : 0;
      const double givenTotal = number(field(row, "totalExpenses"));
      const double totalExpenses = givenTotal > 0 ? givenTotal : expenses + line30;
      out["totalExpenses"] = totalExpenses;
      const Json* netProfit = field(row, "netProfit");
      const bool profitGiven =
          netProfit && !netProfit->is_null() && !(netProfit->is_string() && netProfit->get_ref<const std::string&>().empty());
      out["netProfit"] = profitGiven ? number(netProfit) : gross - returns.value_or(0) - cogs.value_or(0) - totalExpenses;

      // A lump sum of direct home-office expenses belongs to the business part of the home:
      // Form 8829 line 22, column (a), "other expenses".
      const auto directLump = optionalNumber(field(row, "homeOfficeDirectExpenses"));
      bool directUsed = false;
      if (hasRecord) {
        Json record = *homeOffice;
        if (directLump && *directLump > 0 && !hasDirectExpenses(record)) {
          record["directOtherExpenses"] = *directLump;
          directUsed = true;
        }
        out["homeOffice"] = std::move(record);
      } else if (regular && number(field(row, "homeOfficeSqFt")) > 0 && number(field(row, "totalHomeSqFt")) > 0) {
        out["homeOffice"] = flatHomeOffice(row);
        if (directLump && *directLump > 0) {
          out["homeOffice"]["directOtherExpenses"] = *directLump;
          directUsed = true;
        }
      }
      if (directLump && *directLump > 0 && !directUsed) {
        m_notes.push_back(MarshallerNote{"home-office-direct-expenses-unused",
                                         "Direct home office expenses of " + money(*directLump) + " for " + name +
                                             " were not deducted: they count only with the regular method (Form 8829) with both "
                                             "the office area and the total home "
                                             "area entered, or are already itemised in the home office record.",
                                         Json{{"business", name}, {"amount", *directLump}}});
      }
      if (!regular) putOptional(out, "homeOfficeSqFt", optionalNumber(field(row, "homeOfficeSqFt")));
      putOptional(out, "vehicleMiles", optionalNumber(field(row, "vehicleMiles")));
      out["isSpouse"] = flag(field(row, "isSpouse"));
      putOptional(out, "w2WagesPaid", optionalNumber(firstPresent(row, {"w2WagesPaid", "w2Wages"})));
      putOptional(out, "ubiaQualifiedProperty", optionalNumber(firstPresent(row, {"ubiaQualifiedProperty", "ubia"})));
      businesses.push_back(std::move(out));
    }
    m_out["scheduleCBusinesses"] = std::move(businesses);
  }

  // Lines A, B, E and F of a business's Schedule C: what the business does, its code, its
  // address (a text or an address record) and its accounting method. The printed form only.
  static void putBusinessIdentity(const Json& row, Json& out) {
    const auto putText = [&](const char* key, std::initializer_list<std::string_view> aliases) {
      const Json* value = firstPresent(row, aliases);
      if (value && value->is_string() && !trim(value->get_ref<const std::string&>()).empty())
        out[key] = trim(value->get_ref<const std::string&>());
    };
    putText("principalBusiness", {"principalBusiness", "businessDescription"});
    putText("businessCode", {"businessCode"});
    putText("accountingMethod", {"accountingMethod"});
    const Json* address = firstPresent(row, {"businessAddress", "address"});
    if (address && address->is_string()) {
      putText("address", {"businessAddress", "address"});
      putText("cityStateZip", {"businessCityStateZip", "cityStateZip"});
    } else if (address && address->is_object()) {
      const std::string street = trim(text(field(*address, "street")));
      const std::string city = trim(text(field(*address, "city")));
      const std::string state = trim(text(field(*address, "state")));
      const std::string zip = trim(text(field(*address, "zip")));
      if (!street.empty()) out["address"] = street;
      std::string place = city;
      if (!state.empty()) place += (place.empty() ? "" : ", ") + state;
      if (!zip.empty()) place += (place.empty() ? "" : " ") + zip;
      if (!place.empty()) out["cityStateZip"] = place;
    }
  }

  static bool hasDirectExpenses(const Json& record) {
    if (field(record, "direct")) return true;
    for (const auto& [key, value] : record.items()) {
      if (startsWith(key, "direct") && !value.is_null()) return true;
    }
    return false;
  }

  static Json flatHomeOffice(const Json& row) {
    Json out = Json::object();
    out["method"] = "regular";
    out["businessSqFt"] = number(field(row, "homeOfficeSqFt"));
    out["totalHomeSqFt"] = number(field(row, "totalHomeSqFt"));
    constexpr std::pair<const char*, const char*> kMap[] = {
        {"indirectMortgageInterest", "homeOfficeIndirectMortgageInterest"},
        {"indirectRealEstateTaxes", "homeOfficeIndirectRealEstateTaxes"},
        {"indirectInsurance", "homeOfficeIndirectInsurance"},
        {"indirectRent", "homeOfficeIndirectRent"},
        {"indirectRepairsAndMaintenance", "homeOfficeIndirectRepairs"},
        {"indirectUtilities", "homeOfficeIndirectUtilities"},
        {"indirectOtherExpenses", "homeOfficeIndirectOther"},
        {"casualtyLosses", "homeOfficeCasualtyLosses"},
        {"priorYearOperatingCarryover", "homeOfficeOperatingCarryover"},
        {"priorYearCasualtyDepreciationCarryover", "homeOfficeCasualtyDepreciationCarryover"},
        {"adjustedBasis", "homeCostOrBasis"},
        {"land", "homeLandValue"},
        {"depreciationPercentage", "homeDepreciationPct"},
    };
    for (const auto& [target, source] : kMap) putOptional(out, target, optionalNumber(field(row, source)));
    return out;
  }

  static std::string money(double amount) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "$%.2f", amount);
    return buffer;
  }

  static std::optional<double> sumOfRows(const std::vector<Json>& rows, std::string_view key) {
    double total = 0;
    for (const Json& row : rows) total += number(field(row, key));
    if (total > 0) return total;
    return std::nullopt;
  }

  // 9. Adjustments.
  void assembleAdjustments() {
    const Json& a = m_adjustments;
    auto orRows = [&](std::optional<double> direct, const char* document, std::string_view key) {
      if (direct) return direct;
      return sumOfRows(m_docs.rows(document), key);
    };
    putOptional(m_out, "studentLoanInterest",
                orRows(optionalNumber(field(a, "studentLoanInterest")), "adjustments/1098-e", "studentLoanInterest"));
    assembleHsa();
    putOptional(m_out, "traditionalIRAContribution",
                orRows(optionalNumber(field(a, "iraDeduction")), "adjustments/5498", "traditionalIRAContribution"));
    putOptional(m_out, "qbiLossCarryforward", optionalNumber(field(a, "qbiLossCarryforward")));

    // Schedule 1-A: deductions/schedule-1a holds the amounts the taxpayer states; W-2 rows may
    // carry their own qualified tips and overtime.
    const Json s1a = m_docs.object("deductions/schedule-1a");
    const double tips = number(field(s1a, "qualifiedTips")) + m_w2QualifiedTips;
    const double overtime = number(field(s1a, "qualifiedOvertime")) + m_w2QualifiedOvertime;
    putPositive(m_out, "qualifiedTips", tips);
    putPositive(m_out, "qualifiedTipsInBusiness", number(field(s1a, "qualifiedTipsInBusiness")));
    putPositive(m_out, "qualifiedOvertime", overtime);
    putPositive(m_out, "qualifiedOvertime1099", number(field(s1a, "qualifiedOvertime1099")));
    Json loans = Json::array();
    for (const Json& row : m_docs.rows("deductions/vehicle-loans")) {
      const double interest = number(field(row, "interest"));
      if (!(interest > 0)) continue;
      Json loan = Json::object();
      loan["vin"] = text(field(row, "vin"));
      loan["interest"] = interest;
      if (auto lender = nonEmptyText(field(row, "lender"))) loan["lender"] = *lender;
      loans.push_back(std::move(loan));
    }
    if (!loans.empty()) m_out["vehicleLoans"] = std::move(loans);

    if (const Json* sehi = field(a, "selfEmployedHealthInsurance"); sehi && sehi->is_object()) {
      const double premiums = number(field(*sehi, "premiums"));
      if (premiums > 0) {
        m_out["selfEmployedHealthInsurance"] =
            Json{{"premiums", premiums}, {"planBusiness", optionalNumber(field(*sehi, "planBusiness")).value_or(0)}};
      }
    } else if (const double premiums = number(field(a, "sehiPremiums")); premiums > 0) {
      m_out["selfEmployedHealthInsurance"] =
          Json{{"premiums", premiums}, {"planBusiness", optionalNumber(field(a, "sehiPlanBusiness")).value_or(0)}};
    }
  }

  // HSA statements: "adjustments/5498-sa" rows, and "info/hsa..." documents stored by earlier
  // entry screens. A statement entered from Form 5498-SA gives the total contributed and the
  // employer's part; the taxpayer's own contribution is the difference.
  void assembleHsa() {
    std::vector<Json> statements = m_docs.rows("adjustments/5498-sa");
    for (Json& row : legacyRows("info", {"hsa"})) statements.push_back(std::move(row));
    double personal = 0, employer = 0;
    // Form 8889 line 1: the coverage the adjustments screen states, else the first HSA record
    // that names it. Nothing stated stays absent, and the return asks for it.
    std::optional<std::string> coverage = hsaCoverageText(field(m_adjustments, "hsaCoverageType"));
    for (const Json& row : statements) {
      if (!row.is_object()) continue;
      const double fromEmployer = number(field(row, "employerContributions"));
      employer += fromEmployer;
      if (const Json* own = field(row, "hsaContributions"); own && !own->is_null()) {
        personal += number(own);
      } else {
        personal += std::max(0.0, number(field(row, "totalContributions")) - fromEmployer);
      }
      if (!coverage) coverage = hsaCoverageText(firstPresent(row, {"hsaCoverageType", "coverageType"}));
    }
    const auto direct = optionalNumber(firstPresent(m_adjustments, {"hsaContributions", "hsaDeduction"}));
    if (direct) {
      m_out["hsaContributions"] = *direct;
    } else {
      putPositive(m_out, "hsaContributions", personal);
    }
    if (coverage) m_out["hsaCoverageType"] = *coverage;
    // The statements' employer part, else W-2 box 12 code W: both report the same money.
    putPositive(m_out, "hsaEmployerContributions", employer > 0 ? employer : m_w2HsaEmployerContributions);
    if (m_hsaDistributions > 0) {
      // A 1099-SA does not say what the money paid for; the usual case, qualified medical
      // expenses, is assumed and said in a note, so the distribution is on Form 8889 without
      // being taxed on a guess.
      m_out["hsaDistributions"] = m_hsaDistributions;
      m_out["hsaQualifiedExpenses"] = m_hsaDistributions;
      m_notes.push_back(MarshallerNote{
          "hsa-distribution-assumed-qualified",
          "HSA distributions of " + money(m_hsaDistributions) +
              " were taken as spent on qualified medical expenses. If any part paid for something else, it is taxable "
              "(with a 20% additional tax before age 65).",
          Json{{"amount", m_hsaDistributions}}});
    }
  }

  // 10. Deductions.
  void assembleDeductions() {
    const Json& d = m_deductions;
    double mortgage = number(field(d, "mortgageInterestAcquisition")) + number(field(d, "mortgageInterestHELOC")) +
                      number(field(d, "mortgageInterest"));
    // Every statement: "deductions/mortgage" and the named ones ("mortgage-first-bank").
    // Points reported in box 6 belong with the interest (Schedule A line 8a).
    double escrowTaxes = 0;
    for (const Json& row : legacyRows("deductions", {"mortgage"})) {
      mortgage += number(field(row, "mortgageInterest")) + number(field(row, "pointsPaid"));
      escrowTaxes += number(field(row, "propertyTaxFromEscrow"));
    }
    putPositive(m_out, "mortgageInterest", mortgage);
    for (const char* key :
         {"stateTaxesPaid", "charitableContributions", "cashContributions", "noncashContributions", "medicalExpenses"}) {
      putOptional(m_out, key, optionalNumber(field(d, key)));
    }
    // Real estate taxes from bills and escrow, and the value-based part of a vehicle tax
    // (a personal property tax, Schedule A line 5c), join the deductions' property taxes.
    double billed = escrowTaxes;
    for (const Json& row : legacyRows("deductions", {"property-tax"})) billed += number(field(row, "totalTaxPaid"));
    for (const Json& row : legacyRows("deductions", {"vehicle-tax"})) billed += number(field(row, "adValoremPortion"));
    const auto propertyTaxes = optionalNumber(field(d, "propertyTaxes"));
    if (billed > 0) {
      m_out["propertyTaxes"] = propertyTaxes.value_or(0) + billed;
    } else {
      putOptional(m_out, "propertyTaxes", propertyTaxes);
    }
    putOptional(m_out, "gamblingLossesItemized", optionalNumber(field(d, "gamblingLosses")));
    const std::string method = text(field(d, "deductionMethod"));
    if (method == "standard" || method == "itemized") m_out["deductionMethod"] = method;
  }

  // 11. Dependent care.
  void assembleDependentCare() {
    double total = 0;
    int persons = 0;
    if (const Json* list = field(m_credits, "qualifyingCarePersons"); list && list->is_array()) {
      for (const Json& entry : *list) {
        const double amount = number(field(entry, "amount"));
        total += amount;
        if (amount > 0 || !text(field(entry, "name")).empty()) ++persons;
      }
    }
    if (total == 0) {
      if (const Json* list = field(m_credits, "careProviders"); list && list->is_array()) {
        for (const Json& entry : *list) total += number(field(entry, "amountPaid"));
      }
    }
    putPositive(m_out, "childcareExpenses", total);
    if (persons > 0) m_out["childcareQualifyingPersons"] = persons;
    if (const auto benefits = optionalNumber(field(m_credits, "dependentCareBenefits"))) {
      m_out["dependentCareBenefits"] = *benefits;
    } else {
      putPositive(m_out, "dependentCareBenefits", m_w2DependentCareBenefits);
    }
    putOptional(m_out, "spouseStudentOrDisabledMonths", optionalNumber(field(m_credits, "spouseStudentOrDisabledMonths")));
    if (flag(field(m_credits, "livedApartFromSpouse"))) m_out["livedApartFromSpouse"] = true;
  }

  // 12. Education: 1098-T statements merged with the choices made on the credits screen.
  struct Student {
    std::string name;
    std::string ssn;
    double qualifiedExpenses = 0;
    std::optional<double> scholarships;
    std::optional<std::string> creditType;
    std::optional<double> yearsClaimedAOC;
    bool defaulted = false;
  };

  static std::string studentKey(const std::string& ssn, const std::string& name) {
    if (!ssn.empty()) return ssn;
    return lower(joinWords(words(name)));
  }

  void assembleEducation() {
    std::vector<Student> students;
    std::unordered_map<std::string, std::size_t> byKey;
    std::size_t anonymous = 0;
    for (const Json& row : m_docs.rows("credits/education-1098-t")) {
      Student student;
      student.name = text(field(row, "studentName"));
      student.ssn = text(field(row, "studentSSN"));
      student.qualifiedExpenses = number(field(row, "qualifiedExpenses"));
      student.scholarships = optionalNumber(field(row, "scholarships"));
      // The American Opportunity credit needs both the first four years and half-time study;
      // a "no" to either leaves the Lifetime Learning credit.
      const Json* firstFour = field(row, "isFirstFourYears");
      const Json* halfTime = field(row, "isAtLeastHalfTime");
      const auto answered = [](const Json* v, bool value) { return v && v->is_boolean() && v->get<bool>() == value; };
      if (answered(firstFour, false) || answered(halfTime, false)) {
        student.creditType = "LLC";
      } else if (answered(firstFour, true) && answered(halfTime, true)) {
        student.creditType = "AOTC";
      }
      student.yearsClaimedAOC = optionalNumber(firstPresent(row, {"yearsClaimedAOC", "yearsClaimed"}));
      std::string key = studentKey(student.ssn, student.name);
      // A statement naming no student is kept on its own rather than merged with another.
      if (key.empty()) key = "\x01statement-" + std::to_string(anonymous++);
      if (const auto it = byKey.find(key); it != byKey.end()) {
        students[it->second] = std::move(student);
      } else {
        byKey.emplace(key, students.size());
        students.push_back(std::move(student));
      }
    }
    if (const Json* list = field(m_credits, "educationStudents"); list && list->is_array()) {
      for (const Json& entry : *list) {
        Student student;
        student.name = text(field(entry, "name"));
        student.ssn = text(field(entry, "ssn"));
        const std::string key = studentKey(student.ssn, student.name);
        if (key.empty()) continue;
        student.qualifiedExpenses = number(field(entry, "qualifiedExpenses"));
        student.scholarships = optionalNumber(field(entry, "scholarships"));
        const std::string type = text(field(entry, "creditType"));
        if (type == "AOTC" || type == "LLC") student.creditType = type;
        student.yearsClaimedAOC = optionalNumber(field(entry, "yearsClaimedAOC"));
        if (const auto it = byKey.find(key); it != byKey.end()) {
          const Student& earlier = students[it->second];
          if (!student.creditType) student.creditType = earlier.creditType;
          if (!student.yearsClaimedAOC) student.yearsClaimedAOC = earlier.yearsClaimedAOC;
          if (student.name.empty()) student.name = earlier.name;
          if (student.ssn.empty()) student.ssn = earlier.ssn;
          if (!(student.qualifiedExpenses > 0)) student.qualifiedExpenses = earlier.qualifiedExpenses;
          if (!student.scholarships) student.scholarships = earlier.scholarships;
          students[it->second] = std::move(student);
        } else {
          byKey.emplace(key, students.size());
          students.push_back(std::move(student));
        }
      }
    }
    Json out = Json::array();
    for (Student& student : students) {
      if (!student.creditType && student.qualifiedExpenses > 0) {
        student.creditType = "AOTC";
        student.defaulted = true;
      }
      if (student.qualifiedExpenses > 0) {
        out.push_back(Json{{"name", student.name},
                           {"qualifiedExpenses", student.qualifiedExpenses},
                           {"isAOCEligible", student.creditType != "LLC"},
                           {"yearsClaimedAOC", student.yearsClaimedAOC.value_or(0)}});
      }
      if (student.defaulted) {
        const std::string who = student.name.empty() ? "a student" : student.name;
        m_notes.push_back(MarshallerNote{
            "education-credit-defaulted",
            "Education credit type for " + who +
                " was defaulted to AOTC because a 1098-T was parsed but no explicit choice was made in the UI. AOTC is limited "
                "to 4 tax "
                "years per student and has different refundability than the Lifetime Learning Credit — confirm before filing.",
            Json{{"name", student.name}, {"ssn", student.ssn}}});
      }
    }
    if (!out.empty()) m_out["educationStudents"] = std::move(out);
  }

  // 13. Energy improvements by category.
  void assembleEnergy() {
    const Json* list = field(m_credits, "energyImprovements");
    if (!list || !list->is_array()) return;
    std::map<std::string_view, double> totals;
    for (const Json& entry : *list) {
      const double cost = number(field(entry, "cost"));
      const std::string category = text(field(entry, "category"));
      if (!(cost > 0)) continue;
      for (const auto name : kEnergyCategories) {
        if (category == name) totals[name] += cost;
      }
    }
    Json out = Json::object();
    for (const auto name : kEnergyCategories) {
      if (const auto it = totals.find(name); it != totals.end() && it->second > 0) out[std::string(name)] = it->second;
    }
    if (!out.empty()) m_out["energyCredits"] = std::move(out);
  }

  // 14. Marketplace coverage.
  void assembleMarketplaceCoverage() {
    double premium = 0, slcsp = 0, advance = 0;
    int months = 0;
    if (const Json* list = field(m_credits, "acaMonths"); list && list->is_array()) {
      for (const Json& month : *list) {
        const double p = number(field(month, "premium"));
        const double s = number(field(month, "slcsp"));
        const double a = number(field(month, "advancePTC"));
        premium += p;
        slcsp += s;
        advance += a;
        if (p > 0 || s > 0 || a > 0) ++months;
      }
    }
    // Statements saved under "deductions/1095-a" with "annualSlcsp"/"annualAdvancePtc" by
    // earlier entry screens count as well.
    std::vector<Json> statements = legacyRows("credits", {"1095-a"});
    for (Json& row : legacyRows("deductions", {"1095-a"})) statements.push_back(std::move(row));
    for (const Json& statement : statements) {
      premium += number(field(statement, "annualPremium"));
      slcsp += number(firstPresent(statement, {"annualSLCSP", "annualSlcsp"}));
      advance += number(firstPresent(statement, {"annualAdvancePTC", "annualAdvancePtc"}));
    }
    putPositive(m_out, "annualPremium", premium);
    putPositive(m_out, "annualSLCSP", slcsp);
    putPositive(m_out, "annualAdvancePTC", advance);
    if (months > 0) m_out["acaMonthsCovered"] = months;
    putOptional(m_out, "householdSize", optionalNumber(field(m_credits, "householdSize")));
    putOptional(m_out, "priorYearResidentialEnergyCarryforward",
                optionalNumber(field(m_credits, "priorYearResidentialEnergyCarryforward")));
  }

  // 15. Estimated payments.
  void assembleEstimatedPayments() {
    double total = 0;
    for (const char* key : {"estimatedTaxQ1", "estimatedTaxQ2", "estimatedTaxQ3", "estimatedTaxQ4"})
      total += number(field(m_payments, key));
    const EnteredEstimatedPayments entered = estimatedPaymentsEntered(m_docs);
    total += entered.federal;
    m_stateEstimatedPaymentsEntered = entered.state;
    putPositive(m_out, "estimatedTaxPaid", total);
    putPositive(m_out, "amtAdjustments", m_amtAdjustments);
  }

  // 16. Broker transactions with wash-sale and market-discount detail.
  void assemble1099B() {
    const auto& document = m_broker;
    if (!document || !isBrokerList(*document)) return;
    Json out = Json::array();
    const auto addSale = [&](const Json& row) {
      if (!row.is_object()) return;
      const double proceeds = number(field(row, "proceeds"));
      const double costBasis = number(field(row, "costBasis"));
      if (!(proceeds > 0 || costBasis > 0)) return;
      Json entry = Json::object();
      entry.get_ref<Json::object_t&>().reserve(12);
      if (auto payer = nonEmptyText(field(row, "payer"))) entry["payer"] = *payer;
      entry["description"] = text(field(row, "description"), "1099-B sale");
      if (auto acquired = nonEmptyText(field(row, "dateAcquired"))) entry["dateAcquired"] = *acquired;
      entry["dateSold"] = text(field(row, "dateSold"));
      entry["proceeds"] = proceeds;
      entry["costBasis"] = costBasis;
      putOptional(entry, "accruedMarketDiscount", optionalNumber(field(row, "accruedMarketDiscount")));
      putOptional(entry, "washSaleLossDisallowed", optionalNumber(field(row, "washSaleLossDisallowed")));
      entry["term"] = termOf(row);
      // Box 12: basis reported to the IRS. The entry screen asks the other way round, so an
      // unchecked box keeps the usual case (a covered security).
      const Json* covered = field(row, "covered");
      entry["covered"] = !(covered && covered->is_boolean() && !covered->get<bool>()) && !flag(field(row, "basisNotReported"));
      putOptional(entry, "federalWithholding", optionalNumber(field(row, "federalWithholding")));
      out.push_back(std::move(entry));
    };
    // A list of sales, a list under "transactions", or one sale saved on its own (the entry
    // screen's single form).
    const Json* transactions = field(*document, "transactions");
    const Json* list = document->is_array() ? &*document : transactions;
    if (list) {
      for (const Json& row : *list) addSale(row);
    } else {
      addSale(*document);
    }
    if (!out.empty()) m_out["form1099BTransactions"] = std::move(out);
  }

  // The broker document read as 1099-B transactions: a list of sales, an object holding one
  // under "transactions", or one sale on its own.
  static bool isBrokerList(const Json& document) {
    if (document.is_array()) return true;
    if (!document.is_object()) return false;
    const Json* transactions = field(document, "transactions");
    return transactions ? transactions->is_array() : document.contains("proceeds") || document.contains("costBasis");
  }

  // Box 2 of the 1099-B. Without it a sale is long-term, unless the row itself says it is
  // short-term: a sale entered through the capital-gains screen carries only `isShortTerm`,
  // and reading it as long-term would tax it at the wrong rate.
  static std::string termOf(const Json& row) {
    const std::string term = text(field(row, "term"));
    if (term == "short" || term == "long" || term == "ordinary") return term;
    if (const Json* shortTerm = field(row, "isShortTerm"); shortTerm && shortTerm->is_boolean() && shortTerm->get<bool>())
      return "short";
    return "long";
  }

  // 17. Gambling winnings (W-2G).
  void assembleGambling() {
    // Read by the income pass whenever the folder listing names it.
    const std::optional<Json> document = m_winningsVisited ? m_winnings : m_docs.read("income/w2g");
    if (!document) return;
    const Json* list = document->is_array() ? &*document : field(*document, "winnings");
    if (!list || !list->is_array()) return;
    Json out = Json::array();
    for (const Json& row : *list) {
      const double winnings = number(field(row, "winnings"));
      if (!(winnings > 0)) continue;
      Json entry = Json::object();
      entry["payer"] = text(field(row, "payer"));
      entry["winnings"] = winnings;
      putOptional(entry, "federalWithholding", optionalNumber(field(row, "federalWithholding")));
      if (auto date = nonEmptyText(field(row, "dateWon"))) entry["dateWon"] = *date;
      if (auto type = nonEmptyText(field(row, "type"))) entry["type"] = *type;
      out.push_back(std::move(entry));
    }
    if (!out.empty()) m_out["gamblingWinnings"] = std::move(out);
  }

  // 18. Material-participation hours per rental property, for the real-estate professional.
  void assembleRealEstateHours() {
    std::map<std::string, double> hoursByAddress;
    for (const Json& row : m_scheduleERows) {
      const std::string address = rentalAddress(row);
      const auto hours = optionalNumber(field(row, "materialParticipationHours"));
      if (!address.empty() && hours) hoursByAddress[address] = *hours;
    }
    bool anyHours = false;
    Json& properties = m_out["scheduleEProperties"];
    for (Json& property : properties) {
      const auto it = hoursByAddress.find(property["address"].get<std::string>());
      if (it == hoursByAddress.end()) continue;
      property["materialParticipationHours"] = it->second;
      anyHours = true;
    }
    if (m_out.contains("isRealEstateProfessional") && !properties.empty() && !anyHours) {
      m_notes.push_back(MarshallerNote{
          "realestate-pro-no-hours",
          "You marked yourself as a real estate professional, but no rental property has material-participation hours recorded. "
          "Without per-property hours, the engine treats rental income as passive — the §469(c)(7) election has no effect yet. "
          "The "
          "per-property hours UI is coming in a future release.",
          std::nullopt});
    }
  }

  // The assembled JSON in the record's own key order, so it reads like the record.
  Json ordered() {
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(m_out.size());  // grown once: its keys are never copied
    for (const auto& key : computationInputKeys()) {
      const auto it = m_out.find(key);
      if (it != m_out.end()) out[key] = std::move(*it);
    }
    return out;
  }

  Documents m_docs;
  int m_currentYear;
  double m_amtAdjustments = 0;  // private activity bond interest, an AMT preference (Form 6251 line 2g)
  double m_w2DependentCareBenefits = 0;
  double m_w2HsaEmployerContributions = 0;
  double m_hsaDistributions = 0;
  int m_taxYear = 0;
  std::optional<Json> m_taxpayerDocument;  // as read, whatever its shape
  Json m_taxpayer = Json::object(), m_adjustments, m_deductions, m_payments, m_credits;
  double m_stateEstimatedPaymentsEntered = 0;
  double m_w2QualifiedTips = 0, m_w2QualifiedOvertime = 0;
  std::vector<Json> m_scheduleERows;
  std::optional<Json> m_broker;    // income/1099-b as read by the income pass
  std::optional<Json> m_winnings;  // income/w2g
  bool m_winningsVisited = false;
  Json m_out = Json::object();
  std::vector<MarshallerNote> m_notes;
};

int currentCalendarYear() {
  const auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return static_cast<int>(today.year());
}

}  // namespace

Json toJson(const MarshallerNote& note) {
  Json out = Json::object();
  out["kind"] = note.kind;
  out["message"] = note.message;
  if (note.details) out["details"] = *note.details;
  return out;
}

bool isUnreadableNote(const MarshallerNote& note) {
  return note.kind == kUnreadableDocumentNote || note.kind == kUnreadableValueNote;
}

AssembledInput assembleComputationInput(const DocumentReader& store, int currentYear) {
  return Assembler(store, currentYear).run();
}

Json loadComputationInput(const DocumentReader& store) {
  return std::move(loadComputationInputWithNotes(store).input);
}

AssembledInput assembleComputationInput(const DocumentReader& store) {
  return assembleComputationInput(store, currentCalendarYear());
}

void keepMarshallerNotes(const DocumentReader& store, const std::vector<MarshallerNote>& assembledNotes) {
  Json notes = Json::array();
  for (const auto& note : assembledNotes) notes.push_back(toJson(note));
  Json document = Json{{"notes", std::move(notes)}};
  // Most recomputations raise the same notes as the last one; rewriting an identical file would
  // cost a flushed write after every saved change without changing anything on disk.
  const auto previous = store.readDocumentReporting(kMarshallerNotesDocument);
  if (previous && previous->value && *previous->value == document) return;
  const Status written = store.keepDocument(kMarshallerNotesDocument, document);
  if (!written) appLog::debug("engine", "marshaller notes not written", Json{{"error", written.error()}});
}

AssembledInput loadComputationInputWithNotes(const DocumentReader& store) {
  AssembledInput assembled = assembleComputationInput(store);
  keepMarshallerNotes(store, assembled.notes);
  return assembled;
}

Result<TaxComputationInput> loadValidatedComputationInput(const DocumentReader& store) {
  return parseComputationInput(loadComputationInput(store));
}

}  // namespace ombrel
