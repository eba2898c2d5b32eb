#pragma once
// The text of a PDF's first pages, and the pages as grey images for recognition, through
// poppler. Both open password-protected files with the user's password.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ombrel {

inline constexpr const char* kPdfPasswordRequired = "PDF_PASSWORD_REQUIRED";
inline constexpr const char* kPdfPasswordIncorrect = "PDF_PASSWORD_INCORRECT";
inline constexpr int kMaxPdfPagesRead = 5;

// Each of the first 5 pages' words joined with single spaces, the pages joined with "\n".
// Fails with PDF_PASSWORD_REQUIRED (no or empty password for an encrypted file),
// PDF_PASSWORD_INCORRECT, or the reason the bytes are not a PDF.
Result<std::string> readPdfPageText(std::string_view pdfBytes, const std::optional<std::string>& password);

struct GreyImage {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  int dotsPerInch = 0;
  std::vector<std::uint8_t> pixels;  // one byte per pixel, 0 black to 255 white
};

// Draws each of the first `maxPages` pages at 300 dots per inch in grey (less for a page so
// large that 300 dpi would pass the pixel limit) and hands it to `onPage` with its index (from 0)
// and the number of pages drawn. Fails as above, or when a page cannot be drawn.
Status renderPdfPages(std::string_view pdfBytes, const std::optional<std::string>& password, int maxPages,
                      const std::function<Status(int index, int count, const GreyImage& image)>& onPage);

}  // namespace ombrel
