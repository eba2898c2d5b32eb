#include "workflows/packet_preview.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "frame/workspace_store.h"
#include "workflows/return_export.h"

namespace ombrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMarshallerNotes = "review/marshaller-notes.json";

void hashBytes(std::uint64_t& hash, std::string_view bytes) {
  for (const unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;  // FNV-1a
  }
}

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// poppler-cpp saves images to files only: the PNG goes through a private temporary file.
Result<std::string> pngBytes(const poppler::image& image) {
  char name[] = "/tmp/ombrel-preview-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return Result<std::string>::failure("cannot create a temporary file for the preview");
  close(fd);
  const bool saved = image.save(name, "png");
  std::string bytes = saved ? readWhole(name) : std::string();
  std::remove(name);
  if (!saved || bytes.empty()) return Result<std::string>::failure("cannot encode a preview page as PNG");
  return Result<std::string>::success(std::move(bytes));
}

}  // namespace

Result<std::vector<PreviewPage>> renderPdfPages(const std::string& pdf, int width, int first, int count, int* pageCount) {
  using Failure = Result<std::vector<PreviewPage>>;
  std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!document || document->is_locked()) return Failure::failure("the filled packet cannot be opened for the preview");
  if (pageCount) *pageCount = document->pages();
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_rgb24);
  std::vector<PreviewPage> pages;
  const int end = std::min(document->pages(), first + std::max(0, count));
  for (int index = std::max(0, first); index < end; ++index) {
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) return Failure::failure("page " + std::to_string(index + 1) + " of the packet cannot be read");
    const poppler::rectf box = page->page_rect();
    const double dpi = box.width() > 0 ? 72.0 * width / box.width() : 72.0;
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid()) return Failure::failure("page " + std::to_string(index + 1) + " of the packet cannot be drawn");
    auto png = pngBytes(image);
    if (!png) return Failure::failure(png.error());
    pages.push_back({image.width(), image.height(), std::move(png).value()});
  }
  return Failure::success(std::move(pages));
}

std::uint64_t workspaceHash(const WorkspaceStore& workspace) {
  std::uint64_t hash = 14695981039346656037ull;
  const fs::path data = workspace.dataFolder();
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(data, fs::directory_options::skip_permission_denied, error), end; !error && it != end;
       it.increment(error)) {
    // Hidden files are the store's lock and temporary files, not documents: taking a lock is no change.
    if (it->is_regular_file(error) && it->path().filename().string().front() != '.') files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string relative = fs::relative(file, data, error).generic_string();
    if (relative == kMarshallerNotes) continue;
    hashBytes(hash, relative);
    hashBytes(hash, std::string_view("\0", 1));
    hashBytes(hash, readWhole(file));
  }
  return hash;
}

Result<PacketPreview> PacketPreviewCache::preview(const WorkspaceStore& workspace, int width, int first, int count,
                                                  bool* cached) {
  width = std::clamp(width, kMinPreviewWidth, kMaxPreviewWidth);
  first = std::max(0, first);
  count = std::max(0, count);
  const std::string key = std::to_string(workspaceHash(workspace)) + "@" + std::to_string(width);
  std::lock_guard lock(m_mutex);
  auto entry = std::find_if(m_recent.begin(), m_recent.end(), [&](const Entry& kept) { return kept.key == key; });
  if (entry == m_recent.end()) {
    Result<FilledPacket> packet = fillWorkspacePacket(workspace);
    if (!packet) return Result<PacketPreview>::failure(packet.error());
    int pageCount = 0;
    auto none = renderPdfPages(packet->pdf, width, 0, 0, &pageCount);
    if (!none) return Result<PacketPreview>::failure(none.error());
    if (m_recent.size() >= kKept) m_recent.erase(m_recent.begin());
    m_recent.push_back(Entry{key, std::move(packet->pdf), std::move(packet->formKeys),
                             std::vector<std::optional<PreviewPage>>(static_cast<std::size_t>(pageCount))});
    entry = std::prev(m_recent.end());
  }
  const int pageCount = static_cast<int>(entry->pages.size());
  const int end = static_cast<int>(std::min<long long>(pageCount, static_cast<long long>(first) + count));
  bool allDrawn = true;
  for (int index = first; index < end; ++index) {
    if (entry->pages[static_cast<std::size_t>(index)]) continue;
    allDrawn = false;
    auto drawn = renderPdfPages(entry->pdf, width, index, 1);
    if (!drawn) return Result<PacketPreview>::failure(drawn.error());
    if (drawn->empty()) return Result<PacketPreview>::failure("page " + std::to_string(index + 1) + " of the packet is missing");
    entry->pages[static_cast<std::size_t>(index)] = std::move(drawn->front());
  }
  if (cached) *cached = allDrawn;
  PacketPreview preview{entry->key, entry->formKeys, pageCount, std::min(first, pageCount), {}};
  for (int index = first; index < end; ++index) preview.pages.push_back(*entry->pages[static_cast<std::size_t>(index)]);
  return Result<PacketPreview>::success(std::move(preview));
}

}  // namespace ombrel
