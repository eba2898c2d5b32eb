#include "core/key_value_store.h"

#include <filesystem>

#include "core/atomic_file.h"
#include "core/json_parse.h"

namespace ombrel {

KeyValueStore::KeyValueStore(std::string path) : m_path(std::move(path)) {}

Status KeyValueStore::load() {
  std::error_code ec;
  if (!std::filesystem::exists(m_path, ec)) {
    std::lock_guard lock(m_mutex);
    m_values = Json::object();
    return okStatus();
  }
  const auto text = readRegularFile(m_path);
  if (!text) return errorStatus("Failed to read " + m_path + ": " + text.error());
  auto parsed = parseJson(*text);
  if (!parsed || !parsed->is_object()) return errorStatus("Failed to parse " + m_path);
  std::lock_guard lock(m_mutex);
  m_values = std::move(parsed).value();
  return okStatus();
}

std::optional<Json> KeyValueStore::get(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  return *it;
}

void KeyValueStore::set(const std::string& key, Json value) {
  std::lock_guard lock(m_mutex);
  m_values[key] = std::move(value);
}

bool KeyValueStore::remove(const std::string& key) {
  std::lock_guard lock(m_mutex);
  return m_values.erase(key) > 0;
}

Status KeyValueStore::save() const {
  std::string text;
  {
    std::lock_guard lock(m_mutex);
    text = toDocumentText(m_values);
  }
  std::error_code ec;
  const auto parent = std::filesystem::path(m_path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return writeFileAtomically(m_path, text);
}

}  // namespace ombrel
