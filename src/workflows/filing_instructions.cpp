#include "workflows/filing_instructions.h"

#include <charconv>
#include <cmath>
#include <map>

#include "core/money.h"

namespace ombrel {
namespace {

struct MailingAddresses {
  const char* refund;
  const char* balanceDue;
};

// Where a paper Form 1040 goes, by the filer's state. South Carolina filers mail to the same
// two addresses as the default entry.
const MailingAddresses& mailingAddressesFor(const std::string& state) {
  static const MailingAddresses kDefault{"Department of the Treasury\nInternal Revenue Service\nKansas City, MO 64999-0002",
                                         "Internal Revenue Service\nP.O. Box 931000\nLouisville, KY 40293-1000"};
  static const std::map<std::string, MailingAddresses> kByState = {{"SC", kDefault}};
  const auto found = kByState.find(state);
  return found == kByState.end() ? kDefault : found->second;
}

}  // namespace

std::string formatDollars(double amount) {
  if (!std::isfinite(amount)) return "0";
  const double rounded = cents(amount);
  const bool negative = rounded < 0;
  const double magnitude = std::fabs(rounded);
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, 2);
  std::string text(buffer, result.ptr);
  const auto point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(whole[i]);
  }
  if (fraction != "00") grouped += "." + fraction;
  return (negative ? "-" : "") + grouped;
}

FilingInstructions buildFilingInstructions(const FilingInstructionsRequest& request) {
  FilingInstructions out;
  const MailingAddresses& addresses = mailingAddressesFor(request.state);
  out.mailingAddress = request.isRefund ? addresses.refund : addresses.balanceDue;
  out.efileUrl = kIrsFreeFileUrl;
  out.taxYear = request.taxYear;
  out.deadline = "April 15, " + std::to_string(request.taxYear + 1);
  out.steps = {
      "Print all pages of Form 1040 and applicable schedules",
      request.filingStatus == FilingStatus::Mfj
          ? "Sign and date page 2 of Form 1040. Both you and your spouse must sign the return."
          : "Sign and date page 2 of Form 1040",
      "Attach W-2 forms to the front of the return",
      "Attach any other required forms and schedules in order",
      request.isRefund ? "Your estimated refund is $" + formatDollars(request.amount) + ". You will receive a check by mail."
                       : "You owe $" + formatDollars(request.amount) +
                             ". Include a check payable to \"United States Treasury\" with Form 1040-V.",
      "Mail to:\n" + out.mailingAddress,
      "Keep a copy of your complete return for your records",
  };
  out.extensionInfo =
      "If you need more time, file Form 4868 by April 15 for an automatic 6-month extension. This extends the filing "
      "deadline, NOT the payment deadline.";
  if (!request.isRefund) {
    out.paymentInfo =
        "Payment is due by April 15 even if you file an extension. Interest and penalties accrue on unpaid tax after "
        "that date.";
  }
  return out;
}

std::string renderFilingInstructions(const FilingInstructions& instructions) {
  std::string md = "# Filing Instructions\n\n";
  md +=
      "> **Draft / Review & Print Packet:** Generated PDF facsimiles are provided as a Draft / Review & Print Packet "
      "(verify all lines before mailing or copying into IRS Direct File / FreeTaxUSA; substitute forms not IRS Pub. "
      "1167 certified).\n\n";
  md += "**Deadline:** " + instructions.deadline + "\n\n";
  md += "## 3-Minute Free E-File Companion Guide\n\n";
  md +=
      "Ombrel operates 100% locally on your machine and does not transmit electronic returns (IRS MeF) directly. "
      "Choose how you want to submit:\n\n";
  md += std::string("1. **IRS Direct File or IRS Free File / FreeTaxUSA:** Open IRS Direct File (`") + kIrsDirectFileUrl +
        "`), IRS Free File (`" + kIrsFreeFileUrl + "`) or FreeTaxUSA (`" + kFreeTaxUsaUrl +
        "`), keep `summary.md` or the filled PDF packet open side by side, and copy the computed Form 1040, "
        "Schedule 1–3, Schedule C, Schedule E and Schedule SE line items into the e-file portal in under 3 minutes.\n";
  md += "2. **CPA Ready Packet:** Hand your exported `Ombrel-" + std::to_string(instructions.taxYear) +
        "-Return` folder (containing PII-redacted workpapers, reconciled checklist, `summary.md`, and filled review PDFs) "
        "directly to your CPA or Enrolled Agent.\n";
  md +=
      "3. **Print & Mail:** Verify every line on the official IRS PDF forms in `federal/Form-1040.pdf`, then follow "
      "the steps below.\n\n";
  md += "## Steps to File\n\n";
  for (std::size_t i = 0; i < instructions.steps.size(); ++i) {
    std::string step = instructions.steps[i];
    // Continuation lines are indented so the mailing address stays inside its list item.
    for (std::size_t at = step.find('\n'); at != std::string::npos; at = step.find('\n', at + 4)) step.replace(at, 1, "\n   ");
    md += std::to_string(i + 1) + ". " + step + "\n";
  }
  md += "\n";
  if (!instructions.efileUrl.empty()) {
    md += "## E-File Option\n\nYou can also e-file your return for free at:\n" + instructions.efileUrl + "\n\n";
    md += std::string("Or use IRS Direct File at: ") + kIrsDirectFileUrl + "\n\n";
  }
  md += "## Need More Time?\n\n" + instructions.extensionInfo + "\n\n";
  if (instructions.paymentInfo) md += "## Payment\n\n" + *instructions.paymentInfo + "\n\n";
  md += "---\n\n";
  md +=
      "*These instructions and the Draft / Review & Print Packet were generated by Ombrel, self-help software provided "
      "as is, for informational purposes only. Ombrel is not a CPA, Enrolled Agent or law firm and is no substitute for "
      "professional tax advice, and it does not certify substitute forms under IRS Pub. 1167. Verify everything against "
      "the official IRS instructions before filing. The developers are not liable for errors, omissions, penalties or "
      "interest.*\n";
  return md;
}

}  // namespace ombrel
