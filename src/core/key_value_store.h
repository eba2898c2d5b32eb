#pragma once
// A small JSON key-value store file ("settings.json" in the application data folder): the
// desktop shell's store that keeps the debug-logging switch. Values are kept in memory until
// save(), which writes the whole file atomically.

#include <mutex>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

class KeyValueStore {
 public:
  explicit KeyValueStore(std::string path);

  // Reads the file; a missing file is an empty store, an unreadable or corrupt one an error.
  Status load();
  std::optional<Json> get(const std::string& key) const;
  void set(const std::string& key, Json value);
  bool remove(const std::string& key);
  Status save() const;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  mutable std::mutex m_mutex;
  Json m_values = Json::object();
};

}  // namespace ombrel
