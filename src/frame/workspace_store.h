#pragma once
// The tax workspace: a folder the user chose, holding one tax year's data as JSON documents
// under data/. Every reader and writer goes through this class; none builds a path itself.
//
// A document name is a relative, slash-separated path without extension ("taxpayer",
// "income/w2s"). Names that could leave the data folder are refused before any file is
// touched, with kInvalidDataPathMessage, for reads and listings as well as writes.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/document_reader.h"
#include "core/json.h"
#include "core/result.h"

namespace ombrel {

class EventBus;

inline constexpr const char* kInvalidDataPathMessage = "Invalid data path: path traversal is not permitted";

struct WriteOptions {
  // False for writes that must not announce a change (notes the engine keeps for itself):
  // a live summary recomputing on every "data:saved" would otherwise loop.
  bool announce = true;
};

class WorkspaceStore : public DocumentReader {
 public:
  // `bus` receives "data:saved"; null publishes nothing.
  explicit WorkspaceStore(std::string root = ".", EventBus* bus = nullptr);

  std::string root() const;
  // Trailing slashes are removed: "/x/y///" becomes "/x/y".
  void setRoot(std::string root);

  static bool isValidName(const std::string& name);
  Result<std::string> documentFilePath(const std::string& name) const;
  Result<std::string> documentFolderPath(const std::string& name) const;
  // root + "/data/" + year + "-checklist.md"
  std::string checklistPath(int year) const;
  // The checklist file to read for a tax year: its own when it exists, else one an earlier
  // version named after the calendar year it was written in (`calendarYear`, or the year after
  // the tax year); the tax year's own path when none exists.
  std::string checklistReadPath(int taxYear, int calendarYear) const;
  std::string dataFolder() const;

  // The parsed document; nothing when the file is missing, unreadable or not JSON.
  // Fails only for a name that breaks the name rule.
  Result<std::optional<Json>> readDocument(const std::string& name) const;

  // The same read, saying why a document that is there could not be used. Only regular files
  // of at most kMaxDocumentBytes are read (a FIFO or a link to a device would hang or never
  // end), and JSON nested deeper than kMaxJsonDepth is refused.
  using Reading = DocumentReading;
  Result<Reading> readDocumentReporting(const std::string& name) const override;

  // Writes atomically (creating private folders; the file is 0600), then publishes
  // "data:saved" with the name. A value nested deeper than kMaxJsonDepth is refused. The write
  // takes the document's lock, so it never lands inside another caller's updateDocument.
  Status writeDocument(const std::string& name, const Json& value, WriteOptions options = {}) const;

  // Read-modify-write under the document's lock: `change` receives the current content (nothing
  // when absent; a document that is there but unreadable is refused and kept) and returns the new content or an error; the result
  // is written and "data:saved" published after the lock is released. A write made meanwhile by any writer of this store, or by
  // another process on the same workspace (the lock is also a file lock, on a hidden ".<name>.json.lock" beside the document),
  // is therefore never lost.
  using DocumentChange = std::function<Result<Json>(const std::optional<Json>& current)>;
  Status updateDocument(const std::string& name, const DocumentChange& change, WriteOptions options = {}) const;

  // Names of the folder's records: entries ending in ".json" with the first ".json" removed,
  // in directory order. Empty when the folder is missing or unreadable.
  Result<std::vector<std::string>> listDocuments(const std::string& folder) const override;

  // writeDocument without announcing "data:saved".
  Status keepDocument(const std::string& name, const Json& value) const override;

 private:
  std::shared_ptr<std::mutex> documentLock(const std::string& path) const;
  Status writeUnlocked(const std::string& name, const std::string& path, const Json& value) const;

  mutable std::mutex m_mutex;
  mutable std::map<std::string, std::shared_ptr<std::mutex>> m_documentLocks;  // by file path
  std::string m_root;
  EventBus* m_bus;
};

// The application's current workspace, publishing on the application's bus. Its root starts
// as "." (or QUILLON_PROJECT_ROOT when that variable is set, for development).
WorkspaceStore& currentWorkspace();

}  // namespace ombrel
