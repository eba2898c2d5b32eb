#pragma once
// The document types a user can enter by hand: their fields, labels, value types, required
// flags and groups, and the workspace document each type is saved to. The data-entry screens
// draw their form cards from this one list (through the command table), so the key names here
// are the names under which a document's values are stored, and they are the names the
// computation input reads (computation_input_loader.cpp).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace ombrel {

enum class FieldType { Text, Ssn, Ein, Date, Select, Currency, Number, Checkbox, Address };

struct SelectOption {
  std::string value;
  std::string label;
};

struct DocumentField {
  std::string name;  // the key under which the value is stored in the document
  std::string label;
  FieldType type = FieldType::Text;
  bool required = false;
  std::string group;  // empty: the group without a heading
  // What of the computation input this value reaches ("w2s[].wages"); empty when the value is
  // kept for the printed forms, the export and the assistant only (`keptBecause` says why).
  std::string computedAs;
  std::string keptBecause;
  std::string placeholder;
  std::string helpText;
  std::vector<SelectOption> options;
};

struct DocumentType {
  std::string id;
  std::string name;
  std::string description;
  std::string category;       // income, deduction, credit, expense or info
  std::string irsFormNumber;  // empty when the document is not an IRS form
  std::vector<std::string> acceptedFileTypes;
  std::string dataKey;  // the workspace document path a new document of this type is saved under
  std::vector<DocumentField> fields;
};

// The twenty-one types in the order the screens offer them.
const std::vector<DocumentType>& documentTypes();

// The type of a catalogue id, or nullptr.
const DocumentType* documentTypeById(std::string_view id);

// The field list of a Schedule K-1 (id "k-1"), shown for K-1 documents of the income folder.
const DocumentType& k1DocumentType();

// The form an income document is entered with: its `documentType` when that is a catalogue id
// (or "k-1"), else its name when that is one, else the first of the common types its name
// begins with, else the part of its name before the first hyphen. nullptr: shown by path alone.
const DocumentType* documentTypeForIncomeDocument(std::string_view name, std::string_view documentTypeValue);

struct ChecklistMatch {
  std::string schemaId;
  const DocumentType* schema = nullptr;
  std::string dataKey;        // document path, with the captured name's slug appended
  std::string documentDir;    // folder for imported files; empty when the type takes none
  std::string instanceLabel;  // the captured text ("Acme Corp."), empty when none
};

// Maps a checklist item's text to the type and document path it is entered under.
std::optional<ChecklistMatch> documentTypeForChecklistItem(std::string_view itemText);

// "Acme Corp." -> "acme-corp": lower case, runs of other characters as one hyphen, at most 40.
std::string documentSlug(std::string_view text);

std::string_view fieldTypeName(FieldType type);
Json toJson(const DocumentField& field);
Json toJson(const DocumentType& type);
Json toJson(const ChecklistMatch& match);

}  // namespace ombrel
