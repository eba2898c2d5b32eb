#include "forms/form_packet.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <unordered_map>

#include "forms/field_maps.h"
#include "forms/pdf_form.h"

namespace ombrel {
namespace {

// Form 1040 lists four dependents; more go on a statement, with the box beside the table checked.
constexpr std::size_t kDependentColumns = 4;

struct Entity {
  LineItems items;
};

// The line items of one form split into the entities of each layout (one business, property
// or payer each) and the rest, which belongs to the form as a whole.
struct FormSplit {
  LineItems formItems;
  std::vector<std::vector<Entity>> entities;  // per layout
};

FormSplit splitItems(const LineItems& items, const std::vector<EntityLayout>& layouts) {
  FormSplit split;
  split.entities.resize(layouts.size());
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t open = kNone;  // the layout whose entity the current run belongs to
  for (const LineItem& item : items) {
    bool placed = false;
    for (std::size_t l = 0; l < layouts.size() && !placed; ++l) {
      if (item.line == layouts[l].startLine) {
        split.entities[l].push_back({{item}});
        open = l;
        placed = true;
      }
    }
    if (placed) continue;
    if (open != kNone) {
      const auto& lines = layouts[open].lines;
      if (std::find(lines.begin(), lines.end(), item.line) != lines.end()) {
        split.entities[open].back().items.push_back(item);
        continue;
      }
      open = kNone;
    }
    split.formItems.push_back(item);
  }
  return split;
}

bool isEntityRow(const FieldMapRow& row, const std::vector<EntityLayout>& layouts, const FormSplit& split) {
  for (std::size_t l = 0; l < layouts.size(); ++l) {
    const auto& lines = layouts[l].lines;
    if (!split.entities[l].empty() && std::find(lines.begin(), lines.end(), row.lineNumber) != lines.end()) return true;
  }
  return false;
}

std::string entityLabel(const EntityLayout& layout, const Entity& entity) {
  if (entity.items.empty() || layout.labelPrefix.empty()) return {};
  const std::string& description = entity.items.front().description;
  if (description.rfind(layout.labelPrefix, 0) != 0) return {};
  std::string label = description.substr(layout.labelPrefix.size());
  if (!layout.labelEnd.empty()) {
    const auto end = label.rfind(layout.labelEnd);
    if (end != std::string::npos) label.resize(end);
  }
  return label;
}

std::optional<std::string> formatValue(const FieldMapRow& row, double value, PdfForm& form) {
  switch (row.format) {
    case FieldFormat::Currency:
      return formatCurrency(value);
    case FieldFormat::Parenthesized:
      return formatCurrency(std::fabs(value));
    case FieldFormat::Text:
      return formatPlainNumber(value);
    case FieldFormat::FourDecimals:
      return formatFourDecimals(value);
    case FieldFormat::Ssn: {
      auto text = formatPlainNumber(value);
      if (!text) return std::nullopt;
      return formatSsn(*text, form.maxLength(row.fieldName));
    }
    case FieldFormat::Checkbox:
      return std::nullopt;
  }
  return std::nullopt;
}

void writeHeaderText(PdfForm& form, const FieldMapRow& row, const std::string& text) {
  if (row.format == FieldFormat::Ssn) {
    form.setText(row.fieldName, formatSsn(text, form.maxLength(row.fieldName)));
  } else {
    form.setText(row.fieldName, text);
  }
}

struct Owner {
  std::string name;
  std::string ssn;
};

// The header rows of one dependents-table column ("dependent1FirstName" ... "dependent4Odc").
std::string dependentKey(std::size_t column, const char* part) {
  return "dependent" + std::to_string(column + 1) + part;
}

// Lines A to F of a Schedule C copy.
void businessHeader(PdfForm& form, const FieldMapRow& row, const PacketBusiness& business) {
  const std::string& key = row.lineNumber;
  const auto write = [&](const std::string& text) {
    if (!text.empty()) writeHeaderText(form, row, text);
  };
  if (key == "principalBusiness") write(business.principalBusiness);
  if (key == "businessCode") write(business.code);
  if (key == "businessTradeName") write(business.name);
  if (key == "businessEin") write(business.ein);
  if (key == "businessAddress") write(business.address);
  if (key == "businessCityStateZip") write(business.cityStateZip);
  if (key == "accounting_cash" && business.accountingMethod == "cash") form.setChecked(row.fieldName, true);
  if (key == "accounting_accrual" && business.accountingMethod == "accrual") form.setChecked(row.fieldName, true);
}

void headerStep(PdfForm& form, const std::string& formKey, const std::vector<FieldMapRow>& rows, const FormPacketRequest& request,
                const Owner& owner, const PacketBusiness* business) {
  if (formKey == "f1040") {
    // Joint returns print the spouse beside the taxpayer; a separate return enters the
    // spouse's SSN above and the spouse's full name on the filing-status line.
    const bool joint = request.filingStatus == FilingStatus::Mfj;
    const bool separate = request.filingStatus == FilingStatus::Mfs;
    const std::string statusBox = std::string("filingStatus_") + filingStatusName(request.filingStatus);
    const auto& dependents = request.dependents;
    for (const auto& row : rows) {
      if (row.source != RowSource::Header) continue;
      const std::string& key = row.lineNumber;
      if (key == "firstName") writeHeaderText(form, row, request.taxpayer.firstName);
      if (key == "lastName") writeHeaderText(form, row, request.taxpayer.lastName);
      if (key == "primarySSN") writeHeaderText(form, row, request.taxpayer.ssn);
      if (key == "address" && !request.address.street.empty()) writeHeaderText(form, row, request.address.street);
      if (key == "city" && !request.address.city.empty()) writeHeaderText(form, row, request.address.city);
      if (key == "state" && !request.address.state.empty()) writeHeaderText(form, row, request.address.state);
      if (key == "zip" && !request.address.zip.empty()) writeHeaderText(form, row, request.address.zip);
      if (key == "primaryAge65" && request.taxpayer.age65) form.setChecked(row.fieldName, true);
      if (key == "primaryBlind" && request.taxpayer.blind) form.setChecked(row.fieldName, true);
      if (request.spouse) {
        const PacketPerson& spouse = *request.spouse;
        if (key == "spouseAge65" && spouse.age65) form.setChecked(row.fieldName, true);
        if (key == "spouseBlind" && spouse.blind) form.setChecked(row.fieldName, true);
        if (joint && key == "spouseFirstName") writeHeaderText(form, row, spouse.firstName);
        if (joint && key == "spouseLastName") writeHeaderText(form, row, spouse.lastName);
        if ((joint || separate) && key == "spouseSSN" && !spouse.ssn.empty()) writeHeaderText(form, row, spouse.ssn);
        if (separate && key == "mfsSpouseName") writeHeaderText(form, row, spouse.fullName());
      }
      if (key == statusBox) form.setChecked(row.fieldName, true);
      if (request.digitalAssets) {
        if (key == "digitalAssets_yes" && *request.digitalAssets) form.setChecked(row.fieldName, true);
        if (key == "digitalAssets_no" && !*request.digitalAssets) form.setChecked(row.fieldName, true);
      }
      if (key == "moreThanFourDependents" && dependents.size() > kDependentColumns) form.setChecked(row.fieldName, true);
      for (std::size_t d = 0; d < dependents.size() && d < kDependentColumns; ++d) {
        const PacketDependent& dependent = dependents[d];
        if (key == dependentKey(d, "FirstName")) writeHeaderText(form, row, dependent.firstName);
        if (key == dependentKey(d, "LastName")) writeHeaderText(form, row, dependent.lastName);
        if (key == dependentKey(d, "Ssn")) writeHeaderText(form, row, dependent.ssn);
        if (key == dependentKey(d, "Relationship")) writeHeaderText(form, row, dependent.relationship);
        if (key == dependentKey(d, "Student") && dependent.fullTimeStudent) form.setChecked(row.fieldName, true);
        if (key == dependentKey(d, "Disabled") && dependent.disabled) form.setChecked(row.fieldName, true);
        if (key == dependentKey(d, "Ctc") && dependent.childTaxCredit) form.setChecked(row.fieldName, true);
        if (key == dependentKey(d, "Odc") && dependent.otherDependentCredit) form.setChecked(row.fieldName, true);
      }
    }
    return;
  }
  for (const auto& row : rows) {
    if (row.source != RowSource::Header) continue;
    const std::string& key = row.lineNumber;
    if (key == "name" || key == "businessName") writeHeaderText(form, row, owner.name);
    if (key == "ssn") writeHeaderText(form, row, owner.ssn);
    if (business) businessHeader(form, row, *business);
    if (key == "vin1" && request.vehicleVins.size() > 0) writeHeaderText(form, row, request.vehicleVins[0]);
    if (key == "vin2" && request.vehicleVins.size() > 1) writeHeaderText(form, row, request.vehicleVins[1]);
    if (request.hsaCoverage) {
      if (key == "coverage_self") form.setChecked(row.fieldName, *request.hsaCoverage == "self");
      if (key == "coverage_family") form.setChecked(row.fieldName, *request.hsaCoverage == "family");
    }
  }
}

// Writes the rows the form's map fills from line items, in map order: a later row naming the
// same field replaces an earlier one, except rows that add into their field.
void valueStep(PdfForm& form, const std::vector<FieldMapRow>& rows, const LineValueLookup& lookup,
               const std::vector<EntityLayout>& layouts, const FormSplit& split) {
  std::unordered_map<std::string, double> added;
  for (const auto& row : rows) {
    if (row.source != RowSource::LineItem || row.format == FieldFormat::Checkbox) continue;
    if (isEntityRow(row, layouts, split)) continue;  // written per business, property or payer
    std::optional<double> value = lookup.value(row);
    if (!value) continue;
    if (row.addsToField) {
      auto [slot, inserted] = added.emplace(row.fieldName, *value);
      if (!inserted) slot->second += *value;
      value = slot->second;
    }
    if (auto text = formatValue(row, *value, form)) form.setText(row.fieldName, *text);
  }
}

void entityStep(PdfForm& form, const std::vector<FieldMapRow>& rows, const EntityLayout& layout, const Entity& entity,
                std::size_t slot) {
  auto fieldFor = [&](const FieldMapRow& row) -> std::optional<std::string> {
    if (slot == 0) return row.fieldName;
    const auto& fields = layout.slots[slot - 1].fields;
    const auto found = fields.find(row.lineNumber);
    if (found == fields.end()) return std::nullopt;
    return found->second;
  };
  const LineValueLookup lookup(entity.items);
  for (const auto& row : rows) {
    if (!layout.labelRow.empty() && row.lineNumber == layout.labelRow) {
      const std::string label = entityLabel(layout, entity);
      if (auto field = fieldFor(row); field && !label.empty()) form.setText(*field, label);
      continue;
    }
    if (row.source != RowSource::LineItem) continue;
    if (std::find(layout.lines.begin(), layout.lines.end(), row.lineNumber) == layout.lines.end()) continue;
    const std::optional<double> value = lookup.value(row);
    const auto field = fieldFor(row);
    if (!value || !field) continue;
    FieldMapRow placed = row;
    placed.fieldName = *field;
    if (auto text = formatValue(placed, *value, form)) form.setText(*field, *text);
  }
}

std::string padded(std::string text, std::size_t width) {
  // Width in characters of the fixed-width font; a multi-byte character counts once.
  std::size_t shown = 0;
  for (const char c : text) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  text.append(shown < width ? width - shown : 1, ' ');  // a long entry still ends with a space
  return text;
}

// One page of one Form 8949 part: a box and the rows listed under it.
struct Form8949Page {
  char box = 'A';
  std::vector<const Form8949Row*> rows;
};

// The pages of each part: every box in turn, its rows in order, eleven to a page.
std::pair<std::vector<Form8949Page>, std::vector<Form8949Page>> form8949Pages(const std::vector<Form8949Row>& rows) {
  std::vector<Form8949Page> shortTerm, longTerm;
  for (const char box : {'A', 'B', 'C', 'D', 'E', 'F'}) {
    std::vector<Form8949Page>& pages = box <= 'C' ? shortTerm : longTerm;
    Form8949Page* open = nullptr;
    for (const Form8949Row& row : rows) {
      if (row.box != box) continue;
      if (!open || open->rows.size() == static_cast<std::size_t>(form8949RowsPerPage())) {
        pages.push_back({box, {}});
        open = &pages.back();
      }
      open->rows.push_back(&row);
    }
  }
  return {std::move(shortTerm), std::move(longTerm)};
}

// "2025-03-14" as the form asks for it, "03/14/2025"; "VARIOUS" and anything else as entered.
std::string form8949Date(const std::string& date) {
  const bool iso = date.size() >= 10 && date[4] == '-' && date[7] == '-';
  if (!iso) return date;
  return date.substr(5, 2) + "/" + date.substr(8, 2) + "/" + date.substr(0, 4);
}

// Fills one part of a Form 8949 copy: the box, the rows and line 2's totals.
void fill8949Page(PdfForm& form, const std::unordered_map<std::string, const FieldMapRow*>& rows, const std::string& part,
                  const Form8949Page& page) {
  const auto write = [&](const std::string& key, const std::optional<std::string>& text) {
    const auto found = rows.find(key);
    if (found != rows.end() && text && !text->empty()) form.setText(found->second->fieldName, *text);
  };
  if (const auto box = rows.find(std::string("box") + page.box); box != rows.end()) form.setChecked(box->second->fieldName, true);
  double proceeds = 0, basis = 0, adjustment = 0, gain = 0;
  for (std::size_t i = 0; i < page.rows.size(); ++i) {
    const Form8949Row& row = *page.rows[i];
    const std::string key = part + std::to_string(i + 1);
    write(key + "a", row.description);
    write(key + "b", form8949Date(row.dateAcquired));
    write(key + "c", form8949Date(row.dateSold));
    write(key + "d", formatCurrency(row.proceeds));
    write(key + "e", formatCurrency(row.costBasis));
    if (row.adjustment != 0) {
      write(key + "f", row.code);
      write(key + "g", formatCurrency(row.adjustment));
    }
    write(key + "h", formatCurrency(row.gain));
    proceeds += row.proceeds;
    basis += row.costBasis;
    adjustment += row.adjustment;
    gain += row.gain;
  }
  write(part + "Totald", formatCurrency(proceeds));
  write(part + "Totale", formatCurrency(basis));
  if (adjustment != 0) write(part + "Totalg", formatCurrency(adjustment));
  write(part + "Totalh", formatCurrency(gain));
}

// Form 4797's sales on one copy: the rows of Part I's line 2 and the property columns of Part III.
void fill4797Sales(PdfForm& form, const std::unordered_map<std::string, const FieldMapRow*>& rows,
                   const std::vector<const BusinessPropertySaleResult*>& partOne,
                   const std::vector<const BusinessPropertySaleResult*>& partThree) {
  const auto write = [&](const std::string& key, const std::optional<std::string>& text) {
    const auto found = rows.find(key);
    if (found != rows.end() && text && !text->empty()) form.setText(found->second->fieldName, *text);
  };
  for (std::size_t i = 0; i < partOne.size(); ++i) {
    const BusinessPropertySaleResult& sale = *partOne[i];
    const std::string key = "p1r" + std::to_string(i + 1);
    write(key + "a", sale.description);
    write(key + "b", form8949Date(sale.dateAcquired));
    write(key + "c", form8949Date(sale.dateSold));
    write(key + "d", formatCurrency(sale.proceeds));
    write(key + "e", formatCurrency(sale.depreciation));
    write(key + "f", formatCurrency(sale.costBasis));
    write(key + "g", formatCurrency(sale.gainOrLoss));
  }
  for (std::size_t i = 0; i < partThree.size(); ++i) {
    const BusinessPropertySaleResult& sale = *partThree[i];
    const std::string key = std::string("p3") + static_cast<char>('A' + i);
    write(key + "19a", sale.description + " (section " + sale.propertyType + ")");
    write(key + "19b", form8949Date(sale.dateAcquired));
    write(key + "19c", form8949Date(sale.dateSold));
    write(key + "20", formatCurrency(sale.proceeds));
    write(key + "21", formatCurrency(sale.costBasis));
    write(key + "22", formatCurrency(sale.depreciation));
    write(key + "23", formatCurrency(sale.adjustedBasis));
    write(key + "24", formatCurrency(sale.gainOrLoss));
    if (sale.propertyType == "1245") {
      write(key + "25a", formatCurrency(sale.depreciation));
      write(key + "25b", formatCurrency(sale.ordinaryIncomeRecapture));
    } else {
      // Straight-line depreciation of real property leaves no additional depreciation to recapture.
      write(key + "26g", formatCurrency(0));
    }
  }
}

// Schedule D lines 1b to 3 and 8b to 10, columns (d), (e) and (g): the totals of the Form 8949
// rows of each box (column (h) comes from the computation's lines).
void scheduleDBoxTotals(PdfForm& form, const std::vector<FieldMapRow>& rows, const std::vector<Form8949Row>& sales) {
  for (const FieldMapRow& row : rows) {
    if (row.source != RowSource::Header) continue;
    const auto underscore = row.lineNumber.find('_');
    if (underscore == std::string::npos) continue;
    const std::string line = row.lineNumber.substr(0, underscore);
    const std::string column = row.lineNumber.substr(underscore + 1);
    double total = 0;
    bool any = false;
    for (const Form8949Row& sale : sales) {
      if (scheduleDLineOfBox(sale.box) != line) continue;
      any = true;
      total += column == "proceeds" ? sale.proceeds : column == "basis" ? sale.costBasis : sale.adjustment;
    }
    if (!any || (column == "adjustment" && total == 0)) continue;
    if (auto text = formatCurrency(total)) form.setText(row.fieldName, *text);
  }
}

// The statement the Form 1040 instructions ask for when the return has more than four
// dependents: the dependents the table has no room for, with the table's columns.
StatementPage dependentsStatement(const FormPacketRequest& request) {
  StatementPage statement;
  statement.title = "Form 1040 - Dependents (continued): statement for more than four dependents";
  std::string names = request.taxpayer.fullName();
  if (request.spouse && request.filingStatus == FilingStatus::Mfj) names += " and " + request.spouse->fullName();
  statement.nameLine = "Name(s) shown on return: " + names + "   Your social security number: " + request.taxpayer.ssn;
  statement.lines.push_back(padded("First name", 16) + padded("Last name", 18) + padded("SSN", 13) + padded("Relationship", 14) +
                            padded("Student", 9) + padded("Disabled", 10) + padded("CTC", 5) + "ODC");
  statement.lines.push_back(std::string(92, '-'));
  const auto mark = [](bool checked) { return std::string(checked ? "X" : ""); };
  for (std::size_t d = kDependentColumns; d < request.dependents.size(); ++d) {
    const PacketDependent& dependent = request.dependents[d];
    statement.lines.push_back(padded(dependent.firstName, 16) + padded(dependent.lastName, 18) + padded(dependent.ssn, 13) +
                              padded(dependent.relationship, 14) + padded(mark(dependent.fullTimeStudent), 9) +
                              padded(mark(dependent.disabled), 10) + padded(mark(dependent.childTaxCredit), 5) +
                              mark(dependent.otherDependentCredit));
  }
  statement.lines.push_back("");
  statement.lines.push_back("CTC: child tax credit. ODC: credit for other dependents. An X marks a checked box.");
  return statement;
}

}  // namespace

std::string PacketPerson::fullName() const {
  if (firstName.empty()) return lastName;
  if (lastName.empty()) return firstName;
  return firstName + " " + lastName;
}

Result<FilledPacket> fillFormPacket(const FormPacketRequest& request) {
  // The first form that opens is the packet's base; every later copy is appended to it blank and
  // filled there, so a form with many copies is parsed once.
  std::optional<PdfPacket> document;
  FilledPacket packet;
  for (const PacketForm& info : packetForms()) {
    const auto bytes = request.formBytes.find(info.key);
    if (bytes == request.formBytes.end() || bytes->second.empty()) continue;
    const auto& rows = formFieldMap(info.key);
    const auto& layouts = entityLayouts(info.key);
    const FormSplit split = splitItems(request.lineItems, layouts);
    std::size_t copies = 1;
    for (std::size_t l = 0; l < layouts.size(); ++l) {
      const std::size_t perCopy = layouts[l].slotsPerCopy();
      copies = std::max(copies, (split.entities[l].size() + perCopy - 1) / perCopy);
    }
    const bool is8949 = info.key == "f8949";
    const bool is4797 = info.key == "f4797";
    std::vector<Form8949Page> shortPages, longPages;
    std::vector<const BusinessPropertySaleResult*> partOne, partThree;
    std::unordered_map<std::string, const FieldMapRow*> rowsByKey;
    if (is8949 || is4797) {
      for (const FieldMapRow& row : rows) rowsByKey.emplace(row.lineNumber, &row);
    }
    if (is8949) {
      std::tie(shortPages, longPages) = form8949Pages(request.form8949);
      copies = std::max(shortPages.size(), longPages.size());
    }
    const std::size_t perCopy4797 = static_cast<std::size_t>(form4797RowsPerCopy());
    if (is4797) {
      for (const BusinessPropertySaleResult& sale : request.form4797) (sale.inPartThree ? partThree : partOne).push_back(&sale);
      copies = std::max(
          {copies, (partOne.size() + perCopy4797 - 1) / perCopy4797, (partThree.size() + perCopy4797 - 1) / perCopy4797});
    }
    const LineValueLookup formLookup(split.formItems);
    const LineValueLookup none(LineItems{});
    for (std::size_t copy = 0; copy < copies; ++copy) {
      std::optional<PdfForm> appended;
      if (document) {
        Result<PdfForm> opened = document->appendCopy(info.key, bytes->second, info.fileName);
        if (!opened) break;  // an unreadable form is left out of the packet
        appended.emplace(std::move(opened).value());
      } else {
        Result<PdfPacket> opened = PdfPacket::open(bytes->second, info.fileName);
        if (!opened) break;
        document.emplace(std::move(opened).value());
      }
      PdfForm& form = appended ? *appended : document->first();
      Owner owner{request.taxpayer.fullName(), request.taxpayer.ssn};
      // Schedule C is made per business, Schedule SE and Form 5329 per person: each copy carries
      // the name and SSN of the business's owner or of the person who owes the tax.
      const std::vector<bool>* bySpouse = info.key == "f1040sc"    ? &request.businessOwnedBySpouse
                                          : info.key == "f1040sse" ? &request.selfEmploymentOwnedBySpouse
                                          : info.key == "f5329"    ? &request.earlyDistributionOwnedBySpouse
                                                                   : nullptr;
      const bool spouseCopy =
          bySpouse ? copy < bySpouse->size() && (*bySpouse)[copy] : info.key == "f7206" && request.healthPlanOwnedBySpouse;
      if (spouseCopy && request.spouse) owner = {request.spouse->fullName(), request.spouse->ssn};
      const PacketBusiness* business =
          info.key == "f1040sc" && copy < request.businesses.size() ? &request.businesses[copy] : nullptr;
      headerStep(form, info.key, rows, request, owner, business);
      if (is8949) {
        if (copy < shortPages.size()) fill8949Page(form, rowsByKey, "st", shortPages[copy]);
        if (copy < longPages.size()) fill8949Page(form, rowsByKey, "lt", longPages[copy]);
      }
      if (info.key == "f1040sd") scheduleDBoxTotals(form, rows, request.form8949);
      if (is4797) {
        const auto slice = [&](const std::vector<const BusinessPropertySaleResult*>& all) {
          const std::size_t from = std::min(all.size(), copy * perCopy4797);
          return std::vector<const BusinessPropertySaleResult*>(
              all.begin() + static_cast<std::ptrdiff_t>(from),
              all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), from + perCopy4797)));
        };
        fill4797Sales(form, rowsByKey, slice(partOne), slice(partThree));
      }
      // Totals of the whole form go on its first copy only.
      valueStep(form, rows, copy == 0 ? formLookup : none, layouts, split);
      for (std::size_t l = 0; l < layouts.size(); ++l) {
        const std::size_t perCopy = layouts[l].slotsPerCopy();
        for (std::size_t slot = 0; slot < perCopy; ++slot) {
          const std::size_t index = copy * perCopy + slot;
          if (index >= split.entities[l].size()) break;
          entityStep(form, rows, layouts[l], split.entities[l][index], slot);
        }
      }
      form.finish();
      packet.formKeys.push_back(info.key);
    }
  }
  if (!document) return Result<FilledPacket>::failure("No fill-in form could be filled");
  const bool form1040First = !packet.formKeys.empty() && packet.formKeys.front() == "f1040";
  if (form1040First && request.dependents.size() > kDependentColumns) document->addStatements({dependentsStatement(request)});
  Result<std::string> merged = document->save();
  if (!merged) return Result<FilledPacket>::failure(merged.error());
  packet.pdf = std::move(merged).value();
  return Result<FilledPacket>::success(std::move(packet));
}

}  // namespace ombrel
