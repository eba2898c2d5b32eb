#pragma once
// Fill-in PDFs opened for filling, alone or as copies in one packet, over qpdf. Everything qpdf throws stays in here: opening
// fails with a text, and a field that cannot take a value is skipped and reported as false,
// leaving the field as it was.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ombrel {

// A statement a form asks to have attached ("more than four dependents"): a title, the filer's
// name and SSN, and lines of plain text, set in a fixed-width font so columns line up. Text
// outside Latin-1 prints as "?". Long statements run on to further pages.
struct StatementPage {
  std::string title;
  std::string nameLine;
  std::vector<std::string> lines;
};

struct PdfDocument;

// The fields of one filled form: a document of its own (`open`), or one copy of a form inside a
// packet (`PdfPacket::appendCopy`), whose fields answer to the names they have in their own form.
class PdfForm {
 public:
  // Opens the bytes, ignoring any encryption a viewer would honour (an owner password and its
  // restrictions); a file that needs a password to be read at all fails. The bytes are copied.
  static Result<PdfForm> open(std::string_view bytes, const std::string& description);

  PdfForm(PdfForm&&) noexcept;
  PdfForm& operator=(PdfForm&&) noexcept;
  ~PdfForm();

  // Sets a text field by its fully qualified name and makes it read-only. False (and nothing
  // changed) when there is no such field, it is not a text field, or the text is longer than
  // the field's maximum length.
  bool setText(const std::string& fieldName, const std::string& text);
  // Checks or clears a check box and makes it read-only either way. False when there is no
  // such field or it is not a check box.
  bool setChecked(const std::string& fieldName, bool checked);
  // The field's maximum length, when it is a text field that has one.
  std::optional<int> maxLength(const std::string& fieldName);

  // Ends the filling so every viewer shows the values: appearance streams for the filled text
  // fields (aligned as the field asks, one character per box in comb fields such as the SSN),
  // no XFA layer (viewers that prefer it would show the blank XFA form) and no usage-rights
  // signature (a filled copy no longer matches it, and Acrobat then warns).
  void finish();

  // The document as PDF bytes, unencrypted (for a copy inside a packet, the whole packet).
  Result<std::string> save();

 private:
  struct Impl;
  explicit PdfForm(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
  friend class PdfPacket;
};

// Several forms in one document, filled in place: the first form, then the statements, then the
// pages of every appended copy in order. The interactive fields are those of the first form; the
// appended pages keep their widgets and show their filled values.
//
// Each appended form is parsed once however many copies it has (a copy per Schedule C business):
// its copies share its page contents and fonts, in memory and in the saved file, and only their
// fields and widgets are their own. Memory therefore grows by a copy's fields, not by the form.
class PdfPacket {
 public:
  // Starts the packet with its first form, whose fields keep their names.
  static Result<PdfPacket> open(std::string_view bytes, const std::string& description);

  PdfPacket(PdfPacket&&) noexcept;
  PdfPacket& operator=(PdfPacket&&) noexcept;
  ~PdfPacket();

  // The first form, to fill.
  PdfForm& first();
  // Appends a blank copy of a form and returns it to fill. `formKey` names the form: copies of
  // one key share one parsed original, read from `bytes` on the key's first copy.
  Result<PdfForm> appendCopy(const std::string& formKey, std::string_view bytes, const std::string& description);
  // Places statement pages after the first form's pages (and any statements placed before).
  void addStatements(const std::vector<StatementPage>& statements);

  // The packet as PDF bytes, unencrypted. Call `finish` on each form first.
  Result<std::string> save();

 private:
  struct Impl;
  explicit PdfPacket(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace ombrel
