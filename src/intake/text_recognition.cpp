#include "intake/text_recognition.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>

#include <memory>

#include "intake/extraction_result.h"
#include "intake/recognition_limits.h"

namespace ombrel {
namespace {

constexpr const char* kLanguage = "eng";
constexpr int kAssumedImageDpi = 300;  // a scan that does not say its resolution

struct PixDeleter {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

// One engine per call: TessBaseAPI is not shared between threads.
Result<std::unique_ptr<tesseract::TessBaseAPI>> startEngine() {
  // Tesseract splits its work across a fixed number of OpenMP threads. On a desktop whose few
  // cores are busy with other things, those threads mostly wait on each other; with dynamic
  // adjustment the OpenMP runtime gives a parallel region only the threads the load leaves free.
  // The setting applies to parallel work started from this thread.
  omp_set_dynamic(1);
  auto engine = std::make_unique<tesseract::TessBaseAPI>();
  // The engine's own chatter ("Estimating resolution ...") is not for the user's terminal.
  engine->SetVariable("debug_file", "/dev/null");
  if (engine->Init(nullptr, kLanguage, tesseract::OEM_DEFAULT) != 0) {
    return Result<std::unique_ptr<tesseract::TessBaseAPI>>::failure(
        "The recognition engine could not load its English language data (tesseract-ocr-eng)");
  }
  engine->SetPageSegMode(tesseract::PSM_AUTO);
  return Result<std::unique_ptr<tesseract::TessBaseAPI>>::success(std::move(engine));
}

std::string takeText(tesseract::TessBaseAPI& engine) {
  std::unique_ptr<char[]> text(engine.GetUTF8Text());
  return text ? std::string(text.get()) : std::string();
}

std::string cut(const std::string& text) {
  return firstCharacters(text, kMaxRecognisedCharacters);
}

}  // namespace

const RecognitionEngineStatus& recognitionEngineStatus() {
  static const RecognitionEngineStatus status = [] {
    RecognitionEngineStatus checked;
    checked.version = tesseract::TessBaseAPI::Version();
    auto engine = startEngine();
    checked.ready = engine.ok();
    if (!engine) checked.error = engine.error();
    return checked;
  }();
  return status;
}

Result<std::string> recognizeGreyImage(const GreyImage& image) {
  auto engine = startEngine();
  if (!engine) return Result<std::string>::failure(engine.error());
  (*engine)->SetImage(image.pixels.data(), image.width, image.height, 1, image.bytesPerRow);
  (*engine)->SetSourceResolution(image.dotsPerInch);
  return Result<std::string>::success(takeText(**engine));
}

Result<std::string> recognizeImage(std::string_view imageBytes, const RecognitionProgress& progress) {
  using Answer = Result<std::string>;
  const auto* data = reinterpret_cast<const l_uint8*>(imageBytes.data());
  l_int32 format = 0, width = 0, height = 0, bitsPerSample = 0, samplesPerPixel = 0, colormapped = 0;
  // The header first: the pixel count is checked before anything is decoded.
  if (pixReadHeaderMem(data, imageBytes.size(), &format, &width, &height, &bitsPerSample, &samplesPerPixel, &colormapped) != 0 ||
      width <= 0 || height <= 0) {
    return Answer::failure("The file is not an image that can be read");
  }
  if (static_cast<double>(width) * static_cast<double>(height) > kMaxRecognitionPixels) {
    return Answer::failure("The image is too large to read (" + std::to_string(width) + " × " + std::to_string(height) +
                           " pixels)");
  }
  PixPtr pix(pixReadMem(data, imageBytes.size()));
  if (!pix) return Answer::failure("The file is not an image that can be read");
  auto engine = startEngine();
  if (!engine) return Answer::failure(engine.error());
  if (progress) progress(1, 1);
  (*engine)->SetImage(pix.get());
  if (pixGetXRes(pix.get()) <= 0) (*engine)->SetSourceResolution(kAssumedImageDpi);
  return Answer::success(cut(takeText(**engine)));
}

Result<std::string> recognizePdfPages(std::string_view pdfBytes, const std::optional<std::string>& password,
                                      const RecognitionProgress& progress) {
  auto engine = startEngine();
  if (!engine) return Result<std::string>::failure(engine.error());
  std::string text;
  const Status drawn = renderPdfPages(pdfBytes, password, kMaxPdfPagesRead, [&](int index, int count, const GreyImage& image) {
    if (progress) progress(index + 1, count);
    (*engine)->SetImage(image.pixels.data(), image.width, image.height, 1, image.bytesPerRow);
    (*engine)->SetSourceResolution(image.dotsPerInch);
    if (index > 0) text += '\n';
    text += takeText(**engine);
    return okStatus();
  });
  if (!drawn) return Result<std::string>::failure(drawn.error());
  return Result<std::string>::success(cut(text));
}

}  // namespace ombrel
