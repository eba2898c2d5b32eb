#include "forms/field_maps.h"

#include <gtest/gtest.h>

#include <set>

#include "forms/form_assets.h"
#include "forms/pdf_reader.h"

namespace ombrel {
namespace {

using testing::readFormFields;

struct MapShape {
  const char* form;
  std::size_t rows;
};

// Every field a map or an entity layout names exists in the bundled 2025 PDF; the row counts
// are those the forms' reviewers hold the maps against.
class FieldMapStructure : public ::testing::TestWithParam<MapShape> {};

TEST_P(FieldMapStructure, EveryNamedFieldExistsInTheBundledPdf) {
  const MapShape& shape = GetParam();
  const PacketForm* form = findPacketForm(shape.form);
  ASSERT_NE(form, nullptr);
  const auto bytes = bundledForm(form->fileName);
  ASSERT_TRUE(bytes.has_value()) << form->fileName;
  const auto fields = readFormFields(std::string(*bytes));

  const auto& rows = formFieldMap(shape.form);
  EXPECT_EQ(rows.size(), shape.rows);
  std::set<std::string> keys;
  for (const auto& row : rows) {
    EXPECT_EQ(row.formName, shape.form);
    EXPECT_TRUE(fields.count(row.fieldName)) << row.lineNumber << " -> " << row.fieldName;
    const auto found = fields.find(row.fieldName);
    if (found != fields.end()) {
      EXPECT_EQ(found->second.isCheckbox, row.format == FieldFormat::Checkbox) << row.fieldName;
    }
  }
  for (const auto& layout : entityLayouts(shape.form)) {
    for (const auto& slot : layout.slots) {
      for (const auto& [line, field] : slot.fields) EXPECT_TRUE(fields.count(field)) << line << " -> " << field;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, FieldMapStructure,
                         ::testing::Values(MapShape{"f1040", 109}, MapShape{"f1040s1", 42}, MapShape{"f1040s2", 28},
                                           MapShape{"f1040s3", 27}, MapShape{"f1040sa", 24}, MapShape{"f1040sb", 14},
                                           MapShape{"f1040sc", 70}, MapShape{"f1040sd", 46}, MapShape{"f1040se", 31},
                                           MapShape{"f1040sse", 19}, MapShape{"f8812", 42}, MapShape{"f8889", 27},
                                           MapShape{"f8962", 42}, MapShape{"f1040s1a", 86}, MapShape{"f5329", 9},
                                           MapShape{"f8949", 194}, MapShape{"f7206", 27}, MapShape{"f4797", 95}),
                         [](const auto& info) { return std::string(info.param.form); });

TEST(FieldMaps, UnknownFormHasNoRows) {
  EXPECT_TRUE(formFieldMap("f9999").empty());
  EXPECT_EQ(findPacketForm("f9999"), nullptr);
}

TEST(FieldMaps, ScheduleRowsKeyedByBareNumbersOnlyDocumentTheirLines) {
  // The computation's bare numbers are Form 1040 lines: on the schedules only the three rows
  // that carry a Form 1040 amount on purpose are filled from them.
  std::set<std::string> filledBare;
  for (const auto& form : packetForms()) {
    if (form.key == "f1040") continue;
    for (const auto& row : formFieldMap(form.key)) {
      const bool bare = !row.lineNumber.empty() && std::isdigit(static_cast<unsigned char>(row.lineNumber[0])) &&
                        row.lineNumber.find('-') == std::string::npos;
      if (bare && row.source == RowSource::LineItem) filledBare.insert(form.key + ":" + row.lineNumber);
    }
  }
  EXPECT_EQ(filledBare, (std::set<std::string>{"f1040s1:8b", "f1040s1:8", "f8812:28"}));
}

struct CurrencyCase {
  const char* name;
  double value;
  const char* text;
};

class CurrencyFormat : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyFormat, WholeDollarsHalvesUp) {
  EXPECT_EQ(formatCurrency(GetParam().value), std::optional<std::string>(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Amounts, CurrencyFormat,
                         ::testing::Values(CurrencyCase{"HalfRoundsUp", 1234.5, "1235"},
                                           CurrencyCase{"NegativeHalfRoundsTowardPlusInfinity", -1234.5, "-1234"},
                                           CurrencyCase{"BelowHalfRoundsDown", 1234.49, "1234"},
                                           CurrencyCase{"ZeroIsWritten", 0, "0"},
                                           CurrencyCase{"SmallNegativeIsZeroNotMinusZero", -0.4, "0"},
                                           CurrencyCase{"NoSeparators", 1234567.0, "1234567"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldFormats, CurrencyAndTextRefuseNonFiniteValues) {
  EXPECT_FALSE(formatCurrency(std::numeric_limits<double>::infinity()).has_value());
  EXPECT_FALSE(formatPlainNumber(std::nan("")).has_value());
  EXPECT_EQ(formatPlainNumber(1234.5), std::optional<std::string>("1234.5"));
  EXPECT_EQ(formatPlainNumber(3), std::optional<std::string>("3"));
}

TEST(FieldFormats, FourDecimalsPadsAndRoundsTheApplicableFigure) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.066, "0.0660"}, {0.0419, "0.0419"}, {0.085, "0.0850"}, {0, "0.0000"}, {0.05828, "0.0583"}, {0.09955, "0.0996"}};
  for (const auto& c : cases) EXPECT_EQ(formatFourDecimals(c.value), std::optional<std::string>(c.text)) << c.value;
  EXPECT_FALSE(formatFourDecimals(std::nan("")).has_value());
}

TEST(FieldFormats, SsnKeepsItsSpellingUnlessTheBoxHoldsNineCharacters) {
  EXPECT_EQ(formatSsn("123-45-6789", 9), "123456789");
  EXPECT_EQ(formatSsn("123-45-6789", 11), "123-45-6789");
  EXPECT_EQ(formatSsn("123-45-6789", std::nullopt), "123-45-6789");
  EXPECT_EQ(formatSsn("123456789", std::nullopt), "123456789");
}

TEST(LineValueLookup, LastItemWinsAndTotalsAddEveryItem) {
  const LineValueLookup lookup({{"C-31", "first", 100}, {"C-31", "second", -40}, {"11", "agi", 0}});
  EXPECT_EQ(lookup.last("C-31"), -40);
  EXPECT_EQ(lookup.sum("C-31"), 60);
  EXPECT_EQ(lookup.last("11"), 0);
  EXPECT_FALSE(lookup.last("12").has_value());
}

}  // namespace
}  // namespace ombrel
