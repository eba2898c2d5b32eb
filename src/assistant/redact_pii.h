#pragma once
// Masking of social security numbers, dates of birth and bank account numbers. It is applied to
// every prompt before it leaves the machine, to tool answers sent to the voice model and to every
// file written into an export folder, so its rules are fixed and applied in a fixed order.
//
// Masks: "XXX-XX-" plus the last four digits (social security numbers and any stand-alone
// nine-digit number), "XXX-XX-XXXX" (an identifier with fewer than four digits), "XXXX-XX-XX"
// (dates of birth) and "XXXXXXXXX" (account and routing numbers).

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace ombrel {

// Text, in this order: a date after a date-of-birth label; 4 to 17 digits after an account or
// routing label and ":" or "="; the value of each quoted "key": "value" pair whose key is
// sensitive (see below); 123-45-6789; 123 45 6789; any stand-alone run of exactly nine digits.
std::string redactPii(std::string_view text);

// Each element masked as a text.
std::vector<std::string> redactPii(const std::vector<std::string>& texts);

// A copy of the same shape. Strings are masked as texts and lists element by element. In an
// object a null or empty value is kept; otherwise the key decides: an identifier key ("ssn"
// inside a word, "tin" or "itin" as a word or a word's end, "taxpayerid", "socialsecurity"
// naming the number) takes "XXX-XX-" and the value's last four digits (or "XXX-XX-XXXX" with
// fewer than four); a date-of-birth key ("birth", "born", "dob") takes "XXXX-XX-XX"; a routing
// or account-number key takes "XXXXXXXXX"; any other key has its value masked in turn. Numbers
// and booleans elsewhere pass unchanged. Values nested deeper than kMaxJsonDepth become
// "[nested too deep to show]".
Json redactPii(const Json& value);

}  // namespace ombrel
