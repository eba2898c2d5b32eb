#include "core/json_parse.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "core/json_quick_parse.h"

namespace ombrel {

namespace {

int lineOfOffset(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// nlohmann's messages read "[json.exception.parse_error.101] parse error at line 12, column 1:
// syntax error while parsing object - unexpected end of input; expected string literal". The
// user needs the line and the part after " - ", up to the first ";".
std::string reasonOf(const std::string& message) {
  std::string reason = message;
  if (const auto dash = reason.find(" - "); dash != std::string::npos)
    reason = reason.substr(dash + 3);
  else if (const auto bracket = reason.find("] "); bracket != std::string::npos)
    reason = reason.substr(bracket + 2);
  if (const auto semicolon = reason.find(';'); semicolon != std::string::npos) reason.resize(semicolon);
  return reason;
}

// The message names the line ("parse error at line 12, column 1"); the byte offset is the
// fallback.
int lineOfError(std::string_view text, const Json::parse_error& error) {
  const std::string message = error.what();
  const auto at = message.find("at line ");
  if (at != std::string::npos) {
    int line = 0;
    for (std::size_t i = at + 8; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i)
      line = line * 10 + (message[i] - '0');
    if (line > 0) return line;
  }
  return lineOfOffset(text, error.byte > 0 ? error.byte - 1 : 0);
}

// Builds the value the library's own parser builds, with one difference in how: an object's
// members are gathered first and the object is made once they are all known. The ordered map
// keeps its keys as constants, so a map grown one member at a time copies every member already
// in it, subtrees and all, each time it grows. A key given twice keeps its first place and its
// last value, as with the library's parser.
class TreeBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(number_integer_t value) { return add(Json(value)); }
  bool number_unsigned(number_unsigned_t value) { return add(Json(value)); }
  bool number_float(number_float_t value, const string_t&) { return add(Json(value)); }
  bool string(string_t& value) { return add(Json(std::move(value))); }
  bool binary(binary_t& value) { return add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) {
    m_open.push_back(Open{true, {}, {}, {}});
    return true;
  }
  bool key(string_t& name) {
    m_open.back().key = std::move(name);
    return true;
  }
  bool end_object() {
    Open done = std::move(m_open.back());
    m_open.pop_back();
    Json object(Json::value_t::object);
    auto& members = object.get_ref<Json::object_t&>();
    members.reserve(done.members.size());
    for (auto& member : done.members) {
      const std::string& name = member.first;
      const auto same = std::find_if(members.begin(), members.end(), [&](const auto& kept) { return kept.first == name; });
      if (same != members.end()) {
        same->second = std::move(member.second);
      } else {
        members.emplace_back(std::move(member.first), std::move(member.second));
      }
    }
    return add(std::move(object));
  }
  bool start_array(std::size_t) {
    m_open.push_back(Open{false, {}, {}, {}});
    return true;
  }
  bool end_array() {
    Open done = std::move(m_open.back());
    m_open.pop_back();
    return add(Json(Json::array_t(std::make_move_iterator(done.values.begin()), std::make_move_iterator(done.values.end()))));
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

  Json take() { return std::move(m_result); }

 private:
  struct Open {
    bool isObject;
    std::string key;
    std::vector<std::pair<std::string, Json>> members;
    std::vector<Json> values;
  };

  bool add(Json value) {
    if (m_open.empty()) {
      m_result = std::move(value);
    } else if (Open& open = m_open.back(); open.isObject) {
      open.members.emplace_back(std::move(open.key), std::move(value));
    } else {
      open.values.push_back(std::move(value));
    }
    return true;
  }

  std::vector<Open> m_open;
  Json m_result;
};

bool isBlank(std::string_view text) {
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

}  // namespace

JsonDepth scanJsonDepth(std::string_view text, int limit) {
  JsonDepth deepest;
  int depth = 0;
  int line = 1;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (c == '\n') ++line;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest.depth) deepest = {depth, line};
        if (depth > limit) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

Result<Json> parseJson(std::string_view text, int maxDepth) {
  if (isBlank(text)) return Result<Json>::failure("empty input");
  if (auto quick = quickParseJson(text, maxDepth)) return Result<Json>::success(std::move(*quick));
  const JsonDepth depth = scanJsonDepth(text, maxDepth);
  if (depth.depth > maxDepth)
    return Result<Json>::failure("line " + std::to_string(depth.line) + ": nested more than " + std::to_string(maxDepth) +
                                 " levels deep");
  try {
    TreeBuilder builder;
    Json::sax_parse(text.begin(), text.end(), &builder);
    return Result<Json>::success(builder.take());
  } catch (const Json::parse_error& error) {
    return Result<Json>::failure("line " + std::to_string(lineOfError(text, error)) + ": " + reasonOf(error.what()));
  } catch (const Json::exception& error) {
    // Out-of-range numbers ("1e400") carry no position; the literal is quoted in the message.
    const std::string reason = reasonOf(error.what());
    const auto open = reason.find('\'');
    const auto close = open == std::string::npos ? open : reason.find('\'', open + 1);
    if (close != std::string::npos) {
      const auto at = text.find(std::string_view(reason).substr(open + 1, close - open - 1));
      if (at != std::string_view::npos)
        return Result<Json>::failure("line " + std::to_string(lineOfOffset(text, at)) + ": " + reason);
    }
    return Result<Json>::failure(reason);
  }
}

int jsonDepth(const Json& value) {
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > deepest) deepest = depth;
    for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace ombrel
