#pragma once
// The computed line items as a reader of Form 1040 expects them: the form's own lines in the
// form's order, each supporting schedule's or form's line grouped under the Form 1040 line it
// feeds, and every line named by where it sits ("Form 1040, line 1a", "Schedule SE, line 12")
// as a detail beside its description.

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/line_item.h"

namespace ombrel {

struct PresentedLine {
  std::string line;         // the identifier the computation uses ("1a", "SE-12")
  std::string where;        // "Form 1040, line 1a", "Schedule SE, line 12"
  std::string description;  // the computation's description
  double value = 0;
  std::vector<PresentedLine> supporting;  // lines of other schedules and forms feeding this one
};

// The Form 1040 line a computation line feeds ("SE-12" → "23", "10-HSA" → "10", "C-31" → "8");
// the line itself for a Form 1040 line.
std::string form1040LineFed(const std::string& line);

// Where a line sits, in words.
std::string lineLocation(const std::string& line);

// Form 1040's lines in form order with their supporting lines. A supporting line whose Form
// 1040 line is not among the items is shown in that line's place on its own.
std::vector<PresentedLine> presentForm1040Lines(const LineItems& items);

Json toJson(const PresentedLine& line);

}  // namespace ombrel
