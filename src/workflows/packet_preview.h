#pragma once
// The packet preview: the filled IRS packet of the workspace's return rendered page by page to
// PNG (poppler), so the user sees the forms before exporting. Rendering is the slow part, so
// the pages are kept for the last few workspace states, keyed by a hash of everything the
// return is computed from (the workspace's documents) and the width asked for.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace ombrel {

class WorkspaceStore;

struct PreviewPage {
  int width = 0;
  int height = 0;
  std::string png;  // the PNG file's bytes
};

struct PacketPreview {
  std::string key;                    // the workspace hash and width the pages belong to
  std::vector<std::string> formKeys;  // the forms the packet holds, one entry per copy
  int pageCount = 0;                  // pages of the whole packet
  int first = 0;                      // the index of pages[0] in the packet
  std::vector<PreviewPage> pages;     // the pages asked for
};

// PNG pages of a PDF, each `width` pixels wide (its height keeps the page's proportions):
// `count` pages from index `first` (fewer at the end of the document). `pageCount` receives
// the document's number of pages.
Result<std::vector<PreviewPage>> renderPdfPages(const std::string& pdf, int width, int first = 0, int count = 1 << 20,
                                                int* pageCount = nullptr);

// A hash of the workspace's documents (names and contents), leaving out what the core writes
// for itself while computing (the marshaller notes).
std::uint64_t workspaceHash(const WorkspaceStore& workspace);

inline constexpr int kMinPreviewWidth = 200;
inline constexpr int kMaxPreviewWidth = 2000;

class PacketPreviewCache {
 public:
  // Pages [first, first + count) of the workspace's packet at `width` (clamped to 200..2000).
  // The packet is filled again only when the workspace changed, and a page is drawn once per
  // workspace state and width; `cached` tells whether every page asked for was drawn before.
  Result<PacketPreview> preview(const WorkspaceStore& workspace, int width, int first = 0, int count = 1 << 20,
                                bool* cached = nullptr);

 private:
  struct Entry {
    std::string key;
    std::string pdf;
    std::vector<std::string> formKeys;
    std::vector<std::optional<PreviewPage>> pages;
  };
  static constexpr std::size_t kKept = 3;
  std::mutex m_mutex;
  std::vector<Entry> m_recent;  // newest last
};

}  // namespace ombrel
