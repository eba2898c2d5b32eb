/*
 * Pins down which texts parseJson accepts and what it says about the ones it refuses. Refused
 * texts go through one table-driven test that compares the whole message, line number included.
 * Accepted texts are held against Json::parse, as values and as written text, and the nesting
 * tests use jsonDepth to confirm how levels are counted. The nested helper builds bracket runs of
 * an exact depth, so the limit is tried both at kMaxJsonDepth and one level past it.
 */
#include "core/json_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrel {
namespace {

// nested(3) gives "[[[]]]". The innermost pair is an empty array and still counts as a level.
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// text is a std::string because one row contains NUL bytes; reason is the complete message, not a
// fragment of it.
struct RefusalRow {
  const char* situation;
  std::string text;
  std::string reason;
};

// GoogleTest finds this operator when it prints a parameter, so a failing row shows its situation
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const RefusalRow& row) {
  return out << row.situation;
}

class JsonRefusal : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(JsonRefusal, NamesTheLineAndTheReason) {
  const auto parsed = parseJson(GetParam().text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRefusal,
    ::testing::Values(RefusalRow{"cut off mid-object", "[\n  {\n    \"employer\": \"Acme\",\n    \"wages\": 70000\n",
                                 "line 5: unexpected end of input"},
                      RefusalRow{"NaN", "{\"wages\": NaN}", "line 1: invalid literal"},
                      RefusalRow{"a number too large for a double", "{\n\"wages\": 1e400}",
                                 "line 2: number overflow parsing '1e400'"},
                      RefusalRow{"UTF-16 with its byte-order mark", std::string("\xFF\xFE[\0]\0", 6), "line 1: invalid literal"},
                      RefusalRow{"invalid UTF-8 inside a string", "{\"employer\": \"Caf\xE9\"}",
                                 "line 1: invalid string: ill-formed UTF-8 byte"},
                      RefusalRow{"an empty file", "", "empty input"}, RefusalRow{"only white space", " \n\t ", "empty input"},
                      RefusalRow{"nested one level past the limit", "\n" + nested(kMaxJsonDepth + 1),
                                 "line 2: nested more than 256 levels deep"},
                      RefusalRow{"nested 100,000 deep", nested(100'000), "line 1: nested more than 256 levels deep"},
                      RefusalRow{"objects nested 20,000 deep",
                                 [] {
                                   // The braces balance and the innermost value is 1, so depth is
                                   // the only reason to refuse this text.
                                   std::string text;
                                   for (int i = 0; i < 20'000; ++i) text += "{\"a\":";
                                   return text + "1" + std::string(20'000, '}');
                                 }(),
                                 "line 1: nested more than 256 levels deep"}));

TEST(JsonParse, AcceptsNestingUpToTheLimitAndIgnoresBracketsInsideStrings) {
  ASSERT_TRUE(parseJson(nested(kMaxJsonDepth)).ok());
  // The string holds 1,000 brackets, an escaped quote and two more brackets. A depth count that
  // looked inside strings, or took the escaped quote for the end, would go wrong here; only the
  // outer object counts.
  const auto quoted = parseJson("{\"note\": \"" + std::string(1000, '[') + "\\\" [[\"}");
  ASSERT_TRUE(quoted.ok()) << quoted.error();
  EXPECT_EQ(jsonDepth(*quoted), 1);
  EXPECT_EQ(jsonDepth(*parseJson(nested(40))), 40);
  // A bare scalar has no container around it, so its depth is 0.
  EXPECT_EQ(jsonDepth(Json(3)), 0);
}

// The value is the library parser's, key order and repeated keys included.
TEST(JsonParse, BuildsTheValueTheLibraryParserBuilds) {
  // 1e-400 is too small for a double yet is accepted, unlike 1e400 in the refusals; integers just
  // outside the 64-bit ranges are accepted as well.
  for (const char* text : {
           R"({"b": 1, "a": {"z": [1, 2, {"y": null}], "x": true}, "c": "text"})",
           R"({"wages": 1, "employer": "Acme", "wages": 2, "employer": {"name": "Beta"}})",
           R"([[], {}, [{}], {"": ""}, -0, 0.1, 1e-7, 18446744073709551615, -9223372036854775808, 1.5e300])",
           R"({"name": "Caf\u00e9 \ud83d\ude00 \"quoted\" \\ \/", "list": ["a", ["b", ["c"]]]})",
           R"("just a string")",
           "  42  ",
           R"({"tiny": 1e-400, "past unsigned": 18446744073709551616, "past signed": -9223372036854775809})",
           "\xEF\xBB\xBF{\"after a byte order mark\": 1}",
           "{\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\": \"\\b\\f\\n\\r\\t\"}",
       }) {
    const auto parsed = parseJson(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    const Json expected = Json::parse(text);
    EXPECT_EQ(*parsed, expected) << text;
    EXPECT_EQ(toDocumentText(*parsed), toDocumentText(expected)) << text;
  }
  // Numbers keep the library's kinds: a positive integer is unsigned, a negative one signed.
  const Json numbers = *parseJson("[42, -5, -0, 0.5, 1e2]");
  EXPECT_TRUE(numbers[0].is_number_unsigned());
  // is_number_integer is also true for unsigned numbers, so the second half is what proves the
  // signed kind.
  EXPECT_TRUE(numbers[1].is_number_integer() && !numbers[1].is_number_unsigned());
  EXPECT_TRUE(numbers[2].is_number_integer() && !numbers[2].is_number_unsigned());
  EXPECT_TRUE(numbers[3].is_number_float());
  // The exponent makes 1e2 a float although its value is whole.
  EXPECT_TRUE(numbers[4].is_number_float());
}

}  // namespace
}  // namespace ombrel
