// The checklist tools: tick, untick, add and remove items of the document checklist by loose
// word matching, and report how complete it is.

#include <algorithm>
#include <cmath>
#include <sstream>

#include "assistant/checklist_file.h"
#include "assistant/tool_handlers.h"
#include "core/text.h"

namespace ombrel::tools {

namespace {

std::string lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes of
  // UTF-8 text can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The item's words longer than two characters, lower-cased.
std::vector<std::string> matchWords(const std::string& item) {
  // Words are split at white space only, so punctuation stays attached. "My W-2 from work" gives
  // "w-2", "from" and "work".
  std::vector<std::string> words;
  std::istringstream in(lower(item));
  for (std::string word; in >> word;)
    if (word.size() > 2) words.push_back(word);
  return words;
}

// Counts the words that occur anywhere in the line, even inside a longer word: "form" is found in
// "information".
std::size_t score(const std::string& line, const std::vector<std::string>& words) {
  const std::string haystack = lower(line);
  return static_cast<std::size_t>(
      std::count_if(words.begin(), words.end(), [&](const std::string& w) { return haystack.find(w) != std::string::npos; }));
}

std::size_t threshold(const std::vector<std::string>& words) {
  // Half of the words, rounded down, but at least one: 3 words need 1 hit, 4 need 2, 5 need 2. The
  // minimum of one also means that an item with no usable words scores 0 and matches nothing.
  return std::max<std::size_t>(1, words.size() / 2);
}

// The file as lines; a final newline is remembered rather than kept as an empty last line.
struct Lines {
  std::vector<std::string> lines;
  bool finalNewline = false;

  explicit Lines(const std::string& text) {
    // Taken from the text before the break is cut off, so joined() can put it back and an unedited
    // file returns unchanged.
    finalNewline = !text.empty() && text.back() == '\n';
    std::string body = finalNewline ? text.substr(0, text.size() - 1) : text;
    if (!text.empty()) {
      std::size_t start = 0;
      for (std::size_t end; (end = body.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(body.substr(start, end - start));
      lines.push_back(body.substr(start));
    }
  }
  std::string joined() const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return finalNewline ? out + "\n" : out;
  }
};

std::size_t findUncheckedMark(const std::string& line) {
  const std::size_t lowerX = line.find("- [x]");
  const std::size_t upperX = line.find("- [X]");
  // Finds a ticked mark in either case. npos is the largest size_t value, so min picks whichever
  // mark is present and yields npos only when both are missing.
  return std::min(lowerX, upperX);
}

// Where "add" puts the new line: just before the header or "---" that ends the matching
// section (after any blank lines of it), or at the end.
std::size_t insertionPoint(const std::vector<std::string>& lines, const std::string& section) {
  if (section.empty()) return lines.size();
  const std::string wanted = lower(section);
  bool inside = false;
  // Stays at the end of the file when no header matches; no new section is created for the item.
  std::size_t at = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The section is matched loosely, ignoring case, so "income" finds "## Income documents".
    if (startsWith(line, "## ") && lower(line).find(wanted) != std::string::npos) {
      inside = true;
      at = i + 1;
    } else if (inside && (startsWith(line, "## ") || startsWith(line, "# ") || line == "---")) {
      return i;
    } else if (inside) {
      at = i + 1;
    }
  }
  return at;
}

}  // namespace

// Runs one action on the checklist and reports it. The edit happens inside a callback that
// editChecklist runs before it returns, and the callback passes its outcome back through `changed`
// and `message`.
ToolResult updateChecklist(const AssistantToolContext& context, const Json& args) {
  const std::string action = text(args, "action");
  const std::string section = text(args, "section");
  const auto item = args.find("item");
  if (item == args.end() || !item->is_string()) return refused("Error: item must be a text");
  const std::string itemText = item->get<std::string>();
  const std::vector<std::string> words = matchWords(itemText);
  const auto matches = [&](const std::string& line) { return score(line, words) >= threshold(words); };
  bool changed = false;
  std::string message = "Checklist updated: " + action + " \"" + itemText + "\"";
  // Applied to the file as it is when the edit runs, under the checklist's edit lock.
  const auto edited = editChecklist(context.workspace, context.checklistYear, [&](const std::string& checklist) {
    Lines file(checklist);

    if (action == "check") {
      // Ticks the first open line that reaches the threshold, not the best one. Lines already
      // ticked have no open mark and are passed over, so repeating the call can tick the next
      // match.
      for (std::string& line : file.lines) {
        const std::size_t mark = line.find("- [ ]");
        if (mark == std::string::npos || !matches(line)) continue;
        line.replace(mark, 5, "- [x]");
        changed = true;
        break;
      }
    } else if (action == "uncheck") {
      for (std::string& line : file.lines) {
        const std::size_t mark = findUncheckedMark(line);
        if (mark == std::string::npos || !matches(line)) continue;
        // Both marks are five characters long, so the rest of the line keeps its place.
        line.replace(mark, 5, "- [ ]");
        changed = true;
        break;
      }
    } else if (action == "add") {
      const std::size_t at = insertionPoint(file.lines, section);
      file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(at), "- [ ] " + itemText);
      changed = true;
    } else if (action == "remove") {
      std::optional<std::size_t> best;
      std::size_t bestScore = 0;
      for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (!checklistTask(file.lines[i])) continue;
        const std::size_t s = score(file.lines[i], words);
        // The first task becomes the candidate even with a score of 0; the threshold below rejects
        // it if nothing better comes. The strict comparison keeps the earliest line on a tie.
        if (!best || s > bestScore) best = i, bestScore = s;
      }
      if (best && bestScore >= threshold(words)) {
        // Names the line actually removed, since loose matching may pick one worded differently
        // from the request. It must be built before the erase.
        message = "Removed: \"" + checklistTask(file.lines[*best])->text + "\"";
        file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(*best));
        changed = true;
      }
    }

    // Handing back the same text makes editChecklist skip the write. An unknown action ends here
    // too, with `changed` still false.
    return Result<std::string>::success(changed ? file.joined() : checklist);
  });
  // Checked before `changed`: a failed read leaves that false and a failed write may leave it
  // true, and neither would then show the real error.
  if (!edited) return refused("Error: " + edited.error());
  if (!changed) return refused("Could not find item to " + action + ": \"" + itemText + "\"");
  return ok(message);
}

// Counts tasks per section in one pass, then answers for one section if the arguments name one, or
// else for the whole checklist.
ToolResult checklistStatus(const AssistantToolContext& context, const Json& args) {
  const auto checklist = readChecklist(context.workspace, context.checklistYear);
  if (!checklist) return refused("Error: " + checklist.error());

  Json sections = Json::object();  // in file order; equal names merge
  std::string current;
  bool inSection = false;
  for (const std::string& line : splitLines(*checklist)) {
    if (startsWith(line, "## ")) {
      current = trim(line.substr(3));
      inSection = true;
      if (!sections.contains(current)) sections[current] = Json{{"total", 0}, {"checked", 0}, {"items", Json::array()}};
      continue;
    }
    const auto task = checklistTask(line);
    // Tasks above the first "## " header are left out of both the section and the overall figures.
    if (!inSection || !task) continue;
    Json& counts = sections[current];
    counts["total"] = counts["total"].get<int>() + 1;
    if (task->checked) counts["checked"] = counts["checked"].get<int>() + 1;
    counts["items"].push_back(std::string(task->checked ? "✓" : "○") + " " + task->text);
  }

  const std::string wanted = text(args, "section");
  if (!wanted.empty()) {
    for (const auto& [name, counts] : sections.items()) {
      // The first section in file order whose name contains the wanted text answers, ignoring
      // case.
      if (lower(name).find(lower(wanted)) == std::string::npos) continue;
      return ok(name + ": " + std::to_string(counts["checked"].get<int>()) + "/" + std::to_string(counts["total"].get<int>()) +
                    " complete",
                counts);
    }
    return refused("Section not found: " + wanted);
  }
  int total = 0;
  int checked = 0;
  for (const auto& [name, counts] : sections.items()) {
    total += counts["total"].get<int>();
    checked += counts["checked"].get<int>();
  }
  // An empty checklist gives 0 rather than dividing by zero; 5 of 8 is 62.5 and shows as 63%.
  const int percent = total == 0 ? 0 : static_cast<int>(std::lround(checked * 100.0 / total));
  return ok("Overall: " + std::to_string(checked) + "/" + std::to_string(total) + " complete (" + std::to_string(percent) + "%)",
            sections);
}

}  // namespace ombrel::tools
