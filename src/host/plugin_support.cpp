#include "host/plugin_support.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/app_log.h"
#include "core/app_paths.h"
#include "core/text.h"

namespace ombrel {

namespace {
namespace fs = std::filesystem;

bool hasControlCharacter(const std::string& text) {
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string encodeBase64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += kAlphabet[(value >> 6) & 63];
    out += kAlphabet[value & 63];
  }
  if (i < bytes.size()) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(value >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> decodeBase64(std::string_view text) {
  using Failure = Result<std::string>;
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  if (text.size() % 4 == 1) return Failure::failure("not base64");
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int value = base64Value(c);
    if (value < 0) return Failure::failure("not base64");
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return Failure::success(std::move(out));
}

Result<std::string> checkOpenTarget(const std::string& target, const FsScope& scope) {
  const std::string refusal =
      "Refused to open " + target + ": only web, mail and telephone addresses and files in the allowed folders can be opened";
  if (target.empty() || hasControlCharacter(target)) return Result<std::string>::failure(refusal);
  for (const char* prefix : {"https://", "http://"}) {
    // An address needs a host after the scheme; a leading "-" could read as an option.
    if (startsWith(target, prefix) && target.size() > std::string_view(prefix).size() && target.find(' ') == std::string::npos) {
      return Result<std::string>::success(target);
    }
  }
  for (const char* prefix : {"mailto:", "tel:"}) {
    if (startsWith(target, prefix) && target.size() > std::string_view(prefix).size()) {
      return Result<std::string>::success(target);
    }
  }
  if (target.front() != '/') return Result<std::string>::failure(refusal);
  const auto path = scope.check(target);
  std::error_code ec;
  if (!path || !fs::exists(*path, ec)) return Result<std::string>::failure(refusal);
  return Result<std::string>::success(*path);
}

Result<std::string> knownDirectory(const Json& name) {
  const std::string key = name.is_string() ? name.get<std::string>() : name.dump();
  std::string folder;
  if (key == "home") {
    folder = homeDirectory();
  } else if (key == "appData") {
    folder = appDataDirectory();
  } else if (key == "appLog") {
    folder = appLogDirectory();
  } else if (key == "desktop") {
    folder = desktopDirectory();
  } else if (key == "resource") {
    folder = resourceDirectory();
  } else {
    return Result<std::string>::failure("unknown directory: " + key);
  }
  if (folder.empty() || folder.front() != '/') return Result<std::string>::failure("unknown path");
  return Result<std::string>::success(folder);
}

Result<std::string> storeFilePath(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || hasControlCharacter(name)) {
    return Result<std::string>::failure("Invalid store path: " + name);
  }
  const std::string folder = appDataDirectory();
  if (folder.empty() || folder.front() != '/') return Result<std::string>::failure("unknown path");
  return Result<std::string>::success(folder + "/" + name);
}

std::string logLevelName(const Json& level) {
  if (level.is_number_integer()) {
    switch (level.get<int>()) {
      case 1:
        return "TRACE";
      case 2:
        return "DEBUG";
      case 4:
        return "WARN";
      case 5:
        return "ERROR";
      default:
        return "INFO";
    }
  }
  const std::string name = level.is_string() ? level.get<std::string>() : "";
  if (name == "trace") return "TRACE";
  if (name == "debug") return "DEBUG";
  if (name == "warn") return "WARN";
  if (name == "error") return "ERROR";
  return "INFO";
}

Status appendToLogFile(const std::string& level, const std::string& location, const std::string& message,
                       std::uintmax_t rotateBytes) {
  std::string line = appLog::fileStamp() + "[" + level + "]";
  if (!location.empty()) line += "[" + location + "]";
  line += " " + message;
  return appLog::appendToFile(line, rotateBytes);
}

}  // namespace ombrel
