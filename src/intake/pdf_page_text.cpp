#include "intake/pdf_page_text.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include "intake/recognition_limits.h"

namespace ombrel {
namespace {

constexpr double kRenderDpi = 300;
constexpr double kPointsPerInch = 72;

// poppler writes its complaints about damaged files to standard error; they are not ours to show.
void silencePoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

Result<std::unique_ptr<poppler::document>> openPdf(std::string_view bytes, const std::optional<std::string>& password) {
  using Answer = Result<std::unique_ptr<poppler::document>>;
  silencePoppler();
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return Answer::failure("PDF too large");
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size()), std::string(), std::string()));
  if (!document) return Answer::failure("Not a readable PDF file");
  if (document->is_locked()) {
    if (!password || password->empty()) return Answer::failure(kPdfPasswordRequired);
    // unlock() answers whether the document is still locked.
    if (document->unlock(*password, *password)) return Answer::failure(kPdfPasswordIncorrect);
  }
  return Answer::success(std::move(document));
}

std::string utf8(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

Result<std::string> readPdfPageText(std::string_view pdfBytes, const std::optional<std::string>& password) {
  auto document = openPdf(pdfBytes, password);
  if (!document) return Result<std::string>::failure(document.error());
  std::string text;
  const int pages = std::min((*document)->pages(), kMaxPdfPagesRead);
  for (int index = 0; index < pages; ++index) {
    if (index > 0) text += '\n';
    std::unique_ptr<poppler::page> page((*document)->create_page(index));
    if (!page) continue;
    bool first = true;
    for (const poppler::text_box& box : page->text_list()) {
      if (!first) text += ' ';
      text += utf8(box.text());
      first = false;
    }
  }
  return Result<std::string>::success(std::move(text));
}

Status renderPdfPages(std::string_view pdfBytes, const std::optional<std::string>& password, int maxPages,
                      const std::function<Status(int index, int count, const GreyImage& image)>& onPage) {
  auto document = openPdf(pdfBytes, password);
  if (!document) return errorStatus(document.error());
  const int count = std::min((*document)->pages(), maxPages);
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_gray8);
  for (int index = 0; index < count; ++index) {
    std::unique_ptr<poppler::page> page((*document)->create_page(index));
    if (!page) return errorStatus("Page " + std::to_string(index + 1) + " cannot be read");
    const poppler::rectf box = page->page_rect();
    const double widthInches = std::abs(box.width()) / kPointsPerInch, heightInches = std::abs(box.height()) / kPointsPerInch;
    double dpi = kRenderDpi;
    const double pixels = widthInches * heightInches * dpi * dpi;
    if (pixels > kMaxRecognitionPixels) dpi *= std::sqrt(kMaxRecognitionPixels / pixels);

    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) {
      return errorStatus("Page " + std::to_string(index + 1) + " cannot be drawn");
    }
    GreyImage grey;
    grey.width = image.width();
    grey.height = image.height();
    grey.bytesPerRow = image.bytes_per_row();
    grey.dotsPerInch = static_cast<int>(std::lround(dpi));
    const auto* data = reinterpret_cast<const std::uint8_t*>(image.const_data());
    grey.pixels.assign(data, data + static_cast<std::size_t>(grey.bytesPerRow) * static_cast<std::size_t>(grey.height));
    if (Status handled = onPage(index, count, grey); !handled) return handled;
  }
  return okStatus();
}

}  // namespace ombrel
