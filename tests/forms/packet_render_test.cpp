// What a viewer draws: poppler renders page 1 of a filled Form 1040, and the filing-status box
// the return checks is drawn checked while the other boxes stay empty.

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms/field_maps.h"
#include "forms/form_assets.h"
#include "forms/form_packet.h"

namespace ombrel {
namespace {

constexpr double kDpi = 144;  // two pixels per point

struct Box {
  double llx, lly, urx, ury;
};

// The rectangle of a field's widget in the filled document, in points.
Box widgetRect(const std::string& pdf, const std::string& fieldName) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("packet", pdf.data(), pdf.size());
  QPDFAcroFormDocumentHelper form(q);
  for (auto& field : form.getFormFields()) {
    if (field.getFullyQualifiedName() != fieldName) continue;
    for (auto& widget : form.getAnnotationsForField(field)) {
      const auto r = widget.getRect();
      return {r.llx, r.lly, r.urx, r.ury};
    }
  }
  ADD_FAILURE() << fieldName << " not found";
  return {0, 0, 0, 0};
}

// Dark pixels inside a box (its border left out) of the rendered page.
int inkInside(const poppler::image& image, const Box& box, double pageHeight) {
  const double scale = kDpi / 72;
  const int x0 = static_cast<int>((box.llx + 2) * scale), x1 = static_cast<int>((box.urx - 2) * scale);
  const int y0 = static_cast<int>((pageHeight - box.ury + 2) * scale), y1 = static_cast<int>((pageHeight - box.lly - 2) * scale);
  int dark = 0;
  const char* data = image.const_data();
  for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x) {
      const auto* pixel = reinterpret_cast<const unsigned char*>(data + y * image.bytes_per_row() + x * 4);
      if (pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128) ++dark;
    }
  }
  return dark;
}

struct StatusCase {
  const char* name;
  FilingStatus status;
  const char* checkedField;
  const char* emptyField;
};

class FilingStatusBox : public ::testing::TestWithParam<StatusCase> {};

TEST_P(FilingStatusBox, IsDrawnCheckedOnPageOne) {
  const StatusCase& c = GetParam();
  FormPacketRequest request;
  request.formBytes["f1040"] = std::string(*bundledForm(findPacketForm("f1040")->fileName));
  request.taxpayer = {"Ada", "Lane", "123-45-6789"};
  request.spouse = PacketPerson{"Sam", "Lane", "987-65-4321"};
  request.filingStatus = c.status;
  request.lineItems = {{"1a", "Wages", 60000}, {"24", "Total tax", 5071.5}};
  const Result<FilledPacket> packet = fillFormPacket(request);
  ASSERT_TRUE(packet.ok()) << packet.error();

  std::vector<char> data(packet->pdf.begin(), packet->pdf.end());
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(data.data(), static_cast<int>(data.size())));
  ASSERT_TRUE(doc);
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  ASSERT_TRUE(page);
  poppler::page_renderer renderer;
  const poppler::image image = renderer.render_page(page.get(), kDpi, kDpi);
  ASSERT_TRUE(image.is_valid());
  const double height = page->page_rect().height();

  const int checked = inkInside(image, widgetRect(packet->pdf, c.checkedField), height);
  const int empty = inkInside(image, widgetRect(packet->pdf, c.emptyField), height);
  EXPECT_GT(checked, 8) << "the checked box shows no mark";
  EXPECT_LT(empty, 3) << "an unchecked box shows a mark";
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, FilingStatusBox,
    ::testing::Values(StatusCase{"single", FilingStatus::Single, "topmostSubform[0].Page1[0].Checkbox_ReadOrder[0].c1_8[0]",
                                 "topmostSubform[0].Page1[0].Checkbox_ReadOrder[0].c1_8[1]"},
                      StatusCase{"joint", FilingStatus::Mfj, "topmostSubform[0].Page1[0].Checkbox_ReadOrder[0].c1_8[1]",
                                 "topmostSubform[0].Page1[0].Checkbox_ReadOrder[0].c1_8[0]"},
                      StatusCase{"head_of_household", FilingStatus::Hoh, "topmostSubform[0].Page1[0].c1_8[0]",
                                 "topmostSubform[0].Page1[0].Checkbox_ReadOrder[0].c1_8[2]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrel
