#include "assistant/redact_pii.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrel {
namespace {

struct TextRow {
  const char* situation;
  std::string input;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const TextRow& row) {
  return out << row.situation;
}

class RedactText : public ::testing::TestWithParam<TextRow> {};

TEST_P(RedactText, MasksAsTheRulesSay) {
  EXPECT_EQ(redactPii(std::string_view(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RedactText,
    ::testing::Values(
        // Social security numbers in their three spellings.
        TextRow{"hyphenated ssn", "SSN 123-45-6789.", "SSN XXX-XX-6789."},
        TextRow{"ssn with single spaces", "ssn: 123 45 6789", "ssn: XXX-XX-6789"},
        TextRow{"nine digits alone", "id 123456789 end", "id XXX-XX-6789 end"},
        TextRow{"ten digits are not a nine-digit run", "phone 1234567890", "phone 1234567890"},
        TextRow{"nine digits inside a word are left", "INV123456789", "INV123456789"},
        TextRow{"hyphenated group glued to a letter is left", "A123-45-6789", "A123-45-6789"},
        TextRow{"two spaces do not make a spaced ssn", "123  45 6789", "123  45 6789"},
        // Dates of birth after a label.
        TextRow{"DOB and a colon", "DOB: 01/02/1980", "DOB: XXXX-XX-XX"},
        TextRow{"d.o.b. with dots", "d.o.b. 1980-1-2", "d.o.b. XXXX-XX-XX"},
        TextRow{"date of birth over a line break", "Date of\nBirth = 1980/01/02", "Date of\nBirth = XXXX-XX-XX"},
        TextRow{"birthdate and birth date", "birthdate-1/2/80, Birth Date 3/4/81", "birthdate-XXXX-XX-XX, Birth Date XXXX-XX-XX"},
        TextRow{"a date without a label is left", "paid on 01/02/2025", "paid on 01/02/2025"},
        TextRow{"a label inside a word is not a label", "adob: 01/02/1980", "adob: 01/02/1980"},
        // Account and routing numbers after a label.
        TextRow{"Routing # and colon", "Routing #: 021000021", "Routing #: XXXXXXXXX"},
        TextRow{"bank account number", "Bank Account Number: 000123456789", "Bank Account Number: XXXXXXXXX"},
        TextRow{"account no. with equals", "account no.=4321", "account no.=XXXXXXXXX"},
        TextRow{"account without a colon is only a nine-digit run", "account 021000021", "account XXX-XX-0021"},
        TextRow{"three digits are too few for an account", "account: 123", "account: 123"},
        TextRow{"eighteen digits are too many", "account: 123456789012345678", "account: 123456789012345678"},
        // Quoted pairs, as in JSON pasted into a prompt.
        TextRow{"ssn pair with two digits", R"({"ssn": "12"})", R"({"ssn": "XXX-XX-XXXX"})"},
        TextRow{"spouse ssn pair", R"({"spouseSsn":"123-45-6789"})", R"({"spouseSsn":"XXX-XX-6789"})"},
        TextRow{"date of birth pair", R"("dateOfBirth" : "1980-01-02")", R"("dateOfBirth" : "XXXX-XX-XX")"},
        TextRow{"dob suffix pair", R"("spouseDob": "Jan 2")", R"("spouseDob": "XXXX-XX-XX")"},
        TextRow{"routing pair", R"("routingNumber": "0210")", R"("routingNumber": "XXXXXXXXX")"},
        TextRow{"empty sensitive value is left", R"("ssn": "")", R"("ssn": "")"},
        TextRow{"other pairs are left", R"("employer": "Acme 12")", R"("employer": "Acme 12")"},
        TextRow{"a business name is not an ssn", R"("businessName": "Lessnet LLC")", R"("businessName": "Lessnet LLC")"},
        TextRow{"bare numbers in other pairs still masked", R"("note": "123456789")", R"("note": "XXX-XX-6789")"},
        TextRow{"text without identifiers is unchanged", "Wages 85,000.00; 2 dependents", "Wages 85,000.00; 2 dependents"}));

TEST(RedactStructured, MasksByKeyAndRecursesIntoEverythingElse) {
  const Json input = Json::parse(R"({
    "ssn": "123-45-6789",
    "taxpayerSSN": 987654321,
    "itin": "9x",
    "dateOfBirth": "1980-01-02",
    "dob": 19800102,
    "bankAccountNumber": "000123",
    "routing": "021000021",
    "businessName": "Lessnet LLC",
    "creditIncome": 5000,
    "spouseSsn": "",
    "middleName": null,
    "dependents": [
      {"name": "Ana", "ssn": "111-22-3333", "age": 7},
      {"name": "Ben", "ssn": "444556666", "student": true}
    ],
    "notes": ["call 123 45 6789", "DOB: 2/3/1990"]
  })");
  const Json expected = Json::parse(R"({
    "ssn": "XXX-XX-6789",
    "taxpayerSSN": "XXX-XX-4321",
    "itin": "XXX-XX-XXXX",
    "dateOfBirth": "XXXX-XX-XX",
    "dob": "XXXX-XX-XX",
    "bankAccountNumber": "XXXXXXXXX",
    "routing": "XXXXXXXXX",
    "businessName": "Lessnet LLC",
    "creditIncome": 5000,
    "spouseSsn": "",
    "middleName": null,
    "dependents": [
      {"name": "Ana", "ssn": "XXX-XX-3333", "age": 7},
      {"name": "Ben", "ssn": "XXX-XX-6666", "student": true}
    ],
    "notes": ["call XXX-XX-6789", "DOB: XXXX-XX-XX"]
  })");
  EXPECT_EQ(redactPii(input), expected);
  EXPECT_EQ(redactPii(Json(42.5)), Json(42.5));
  EXPECT_EQ(redactPii(std::vector<std::string>{"123-45-6789", "x"}), (std::vector<std::string>{"XXX-XX-6789", "x"}));
}

struct KeyRow {
  const char* key;
  Json value;
  Json masked;  // equal to value: the key is not sensitive
};

std::ostream& operator<<(std::ostream& out, const KeyRow& row) {
  return out << row.key;
}

class RedactKey : public ::testing::TestWithParam<KeyRow> {};

TEST_P(RedactKey, MasksIdentifiersAndBirthDatesWhateverTheSpellingOfTheKey) {
  const KeyRow& row = GetParam();
  EXPECT_EQ(redactPii(Json{{row.key, row.value}}), (Json{{row.key, row.masked}}));
}

// The first group passed through unmasked before; the second only looks alike and must stay.
INSTANTIATE_TEST_SUITE_P(
    Keys, RedactKey,
    ::testing::Values(KeyRow{"primaryssn", 123456789, "XXX-XX-6789"}, KeyRow{"PRIMARY_SSN", "123-45-6789", "XXX-XX-6789"},
                      KeyRow{"socialSecurityNumber", "123-45-6789", "XXX-XX-6789"},
                      KeyRow{"social_security_no", "123 45 6789", "XXX-XX-6789"},
                      KeyRow{"recipientTIN", "12-3456789", "XXX-XX-6789"}, KeyRow{"payertin", "98-7654321", "XXX-XX-4321"},
                      KeyRow{"tin", "12-3456789", "XXX-XX-6789"}, KeyRow{"taxpayerId", "123456789", "XXX-XX-6789"},
                      KeyRow{"taxpayer_identification_number", "x1", "XXX-XX-XXXX"},
                      KeyRow{"birthday", "1980-01-02", "XXXX-XX-XX"}, KeyRow{"born", "1980-01-02", "XXXX-XX-XX"},
                      KeyRow{"spouseBirthDate", "1980-01-02", "XXXX-XX-XX"}, KeyRow{"primaryDOB", "1980-01-02", "XXXX-XX-XX"},
                      KeyRow{"businessName", "Lessnet LLC", "Lessnet LLC"}, KeyRow{"destination", "Austin", "Austin"},
                      KeyRow{"continuingEducation", 1200, 1200}, KeyRow{"settings", "dark", "dark"},
                      KeyRow{"socialSecurityWages", 85000, 85000}, KeyRow{"socialSecurityTaxWithheld", 5270, 5270},
                      KeyRow{"socialSecurityBenefits", 18000, 18000}, KeyRow{"creditIncome", 5000, 5000},
                      KeyRow{"stateIdNumber", "SC-1", "SC-1"}));

TEST(RedactStructured, ValuesNestedPastTheDocumentLimitAreNotWalked) {
  Json deep = "123-45-6789";
  for (int i = 0; i < 1000; ++i) deep = Json::array({std::move(deep)});
  Json masked = redactPii(Json{{"notes", deep}});
  int depth = 0;
  const Json* node = &masked["notes"];
  while (node->is_array()) {
    node = &(*node)[0];
    ++depth;
  }
  EXPECT_LT(depth, 300);
  EXPECT_EQ(*node, "[nested too deep to show]");
}

TEST(RedactLongText, AMegabyteLongQuotedValueIsMaskedWithoutExhaustingTheStack) {
  const std::string longValue(1 << 20, 'a');
  const std::string text = R"({"ssn": "123-45-6789", "document": ")" + longValue + R"("} 123456789)";
  const std::string masked = redactPii(std::string_view(text));
  EXPECT_EQ(masked, R"({"ssn": "XXX-XX-6789", "document": ")" + longValue + R"("} XXX-XX-6789)");
}

}  // namespace
}  // namespace ombrel
