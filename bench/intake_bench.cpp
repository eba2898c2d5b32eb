// Reading documents: a one-page fill-in PDF (form fields), a five-page text PDF (page text), a
// one-page PNG scan and a one-page scanned PDF (built-in recognition, the page drawn at 300 dpi).
// The model step answers at once here, so the figures are the pipeline's own work.

#include <benchmark/benchmark.h>

#include "intake/document_parser.h"
#include "intake/intake_fixtures.h"
#include "intake/text_recognition.h"
#include "support/test_support.h"

namespace {

using namespace ombrel;

ExtractionOptions instantModel() {
  ExtractionOptions options;
  options.model = [](const std::string&) {
    return ModelReply{0, R"({"documentType":"W-2","employer":"Acme Widgets Inc","box1":52000,"confidence":0.9})"};
  };
  return options;
}

void expectMethod(benchmark::State& state, const ExtractionResult& result, const char* method) {
  if (result.method != method) state.SkipWithError(("unexpected method " + result.method).c_str());
}

void BM_FillInPdfOnePage(benchmark::State& state) {
  const std::string pdf = testing::fillablePdf({{"employer_name", "text", "Acme Widgets Inc"},
                                                {"wages_box1", "text", "52000.00"},
                                                {"federal_withheld_box2", "text", "4100.00"},
                                                {"social_security_wages_box3", "text", "52000.00"},
                                                {"retirement_plan", "checkbox", "on"}});
  const ExtractionOptions options = instantModel();
  for (auto _ : state) {
    const ExtractionResult result = extractPdf(pdf, std::nullopt, options);
    expectMethod(state, result, "acroform");
  }
}
BENCHMARK(BM_FillInPdfOnePage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TextPdfFivePages(benchmark::State& state) {
  std::vector<std::vector<std::string>> pages(5, testing::w2StatementLines());
  const std::string pdf = testing::textPdf(pages);
  const ExtractionOptions options = instantModel();
  for (auto _ : state) {
    const ExtractionResult result = extractPdf(pdf, std::nullopt, options);
    expectMethod(state, result, "text-extraction");
  }
}
BENCHMARK(BM_TextPdfFivePages)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PngScanOnePage(benchmark::State& state) {
  testing::TempDir folder;
  const std::string path = folder.file("scan.png");
  testing::writeBytes(path, testing::pageImage(testing::textPdf({testing::w2StatementLines()}), 300, "png"));
  const ExtractionOptions options = instantModel();
  (void)recognitionEngineStatus();  // the one-time engine check is not part of a page
  for (auto _ : state) {
    const auto result = parseDocument(path, std::nullopt, options);
    if (!result)
      state.SkipWithError(result.error().c_str());
    else
      expectMethod(state, *result, "ocr");
  }
}
BENCHMARK(BM_PngScanOnePage)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ScannedPdfOnePage(benchmark::State& state) {
  const std::string pdf = testing::scannedPdf(testing::textPdf({testing::w2StatementLines()}), 300);
  const ExtractionOptions options = instantModel();
  (void)recognitionEngineStatus();
  for (auto _ : state) {
    const ExtractionResult result = extractPdf(pdf, std::nullopt, options);
    expectMethod(state, result, "ocr");
  }
}
BENCHMARK(BM_ScannedPdfOnePage)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
