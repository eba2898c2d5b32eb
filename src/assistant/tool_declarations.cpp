// The assistant's tool declarations, in the order the model sees them. The wording of every
// description is part of how the model decides what to call; change it only on purpose.

#include "assistant/assistant_tools.h"

namespace ombrel {

namespace {

constexpr const char* kDeclarations = R"json([
{"name": "update_checklist",
 "description": "Add, remove, check, or uncheck an item in the tax document checklist",
 "parameters": {"type": "OBJECT", "properties": {
   "action": {"type": "STRING", "description": "The action to perform on the checklist", "enum": ["add", "remove", "check", "uncheck"]},
   "section": {"type": "STRING", "description": "The section header where the item belongs (e.g., \"W-2 Employment Income\")"},
   "item": {"type": "STRING", "description": "The checklist item text"}},
  "required": ["action", "item"]}},
{"name": "get_checklist_status",
 "description": "Get the current status of the tax document checklist, including completion counts",
 "parameters": {"type": "OBJECT", "properties": {
   "section": {"type": "STRING", "description": "Optional: get status for a specific section only"}}}},
{"name": "explain_tax_item",
 "description": "Explain what a specific tax document is and why it is needed for filing",
 "parameters": {"type": "OBJECT", "properties": {
   "item": {"type": "STRING", "description": "The tax document or form to explain (e.g., \"Form 1099-SA\", \"Schedule E\")"}},
  "required": ["item"]}},
{"name": "render_view",
 "description": "Render a dynamic UI view in the right panel to show a form, summary, or other component to the user",
 "parameters": {"type": "OBJECT", "properties": {
   "layout": {"type": "STRING", "description": "Layout mode for the view", "enum": ["stack", "split", "grid"]},
   "title": {"type": "STRING", "description": "Optional title shown above the view"},
   "components": {"type": "ARRAY", "description": "Array of component descriptors to render",
     "items": {"type": "OBJECT", "properties": {
       "type": {"type": "STRING", "description": "Component type name (e.g., FormCard, SummaryCard, AlertCard)"},
       "props": {"type": "OBJECT", "description": "Props to pass to the component"},
       "key": {"type": "STRING", "description": "Optional unique key identifying the component within the view"}},
      "required": ["type", "props"]}}},
  "required": ["layout", "components"]}},
{"name": "dismiss_view",
 "description": "Dismiss/close the current dynamic view panel",
 "parameters": {"type": "OBJECT", "properties": {}}},
{"name": "navigate_to",
 "description": "Navigate the app to a different view",
 "parameters": {"type": "OBJECT", "properties": {
   "page": {"type": "STRING", "description": "The page to navigate to", "enum": ["checklist", "voice", "agents", "review"]}},
  "required": ["page"]}},
{"name": "open_item_detail",
 "description": "Open the detail panel for a specific checklist item",
 "parameters": {"type": "OBJECT", "properties": {
   "item": {"type": "STRING", "description": "The checklist item text to open details for"}},
  "required": ["item"]}},
{"name": "fill_field",
 "description": "Fill a simple field value in the currently open form",
 "parameters": {"type": "OBJECT", "properties": {
   "form": {"type": "STRING", "description": "The form/schema identifier"},
   "field": {"type": "STRING", "description": "The field name to fill"},
   "value": {"type": "STRING", "description": "The value to set"}},
  "required": ["form", "field", "value"]}},
{"name": "get_field_value",
 "description": "Read the current value of a field",
 "parameters": {"type": "OBJECT", "properties": {
   "form": {"type": "STRING"},
   "field": {"type": "STRING"}},
  "required": ["form", "field"]}},
{"name": "calculate_summary",
 "description": "Get the current tax estimate based on entered data",
 "parameters": {"type": "OBJECT", "properties": {}}},
{"name": "go_to_section",
 "description": "Navigate to a specific section in the Tax Return Review wizard",
 "parameters": {"type": "OBJECT", "properties": {
   "section": {"type": "STRING", "description": "The section to navigate to", "enum": ["personal", "income", "adjustments", "deductions", "credits", "tax", "payments", "review"]}},
  "required": ["section"]}},
{"name": "mark_section_complete",
 "description": "Mark a section as reviewed/complete in the return review wizard",
 "parameters": {"type": "OBJECT", "properties": {
   "section": {"type": "STRING", "description": "The section to mark complete"}},
  "required": ["section"]}},
{"name": "get_section_status",
 "description": "Get which sections of the tax return are complete and which still need work",
 "parameters": {"type": "OBJECT", "properties": {}}},
{"name": "open_export",
 "description": "Open the export dialog so the user can export their tax documents or generated return",
 "parameters": {"type": "OBJECT", "properties": {}}},
{"name": "review_return",
 "description": "Run AI review agents on the current tax return. Checks for math errors, missed deductions and credits, audit risk factors, compliance issues, and tax optimization opportunities. Returns a prioritized list of findings with severity levels and estimated dollar impacts.",
 "parameters": {"type": "OBJECT", "properties": {}, "required": []}},
{"name": "compute_and_explain",
 "description": "Compute the current tax return and explain a specific line item or the overall result",
 "parameters": {"type": "OBJECT", "properties": {
   "line": {"type": "STRING", "description": "Specific line number to explain (e.g., \"11\" for AGI), or \"summary\" for overall result"}},
  "required": ["line"]}},
{"name": "get_tax_profile_status",
 "description": "Get the current tax profile status: completion percentage, required forms inferred so far, and the next question to ask the user",
 "parameters": {"type": "OBJECT", "properties": {}}},
{"name": "answer_tax_question",
 "description": "Record the user's answer to a tax profile question. Updates the profile, re-infers required forms, and returns the next question to ask",
 "parameters": {"type": "OBJECT", "properties": {
   "questionId": {"type": "STRING", "description": "The question ID from the question bank (e.g., \"filing-status\", \"dependents\", \"self-employment\")"},
   "answer": {"type": "STRING", "description": "The user's answer. For yes-no questions use \"yes\" or \"no\". For choice questions use the exact option text. For number questions use a numeric string."}},
  "required": ["questionId", "answer"]}},
{"name": "explain_tax_concept",
 "description": "Explain a tax concept or form using the user's specific numbers from their profile. Renders an explanation card in the UI.",
 "parameters": {"type": "OBJECT", "properties": {
   "concept": {"type": "STRING", "description": "The tax concept, form, or term to explain (e.g., \"Schedule C\", \"self-employment tax\", \"standard deduction vs itemizing\")"},
   "context": {"type": "STRING", "description": "Optional: specific context from the user's situation to make the explanation relevant (e.g., \"user has $45,000 in freelance income\")"}},
  "required": ["concept"]}},
{"name": "get_form_recommendation",
 "description": "Explain why a specific tax form is required or recommended for this user, using their profile data to personalize the explanation",
 "parameters": {"type": "OBJECT", "properties": {
   "form": {"type": "STRING", "description": "The form name to explain (e.g., \"Schedule C\", \"Form 8889\", \"Schedule D\")"}},
  "required": ["form"]}},
{"name": "add_w2",
 "description": "Append a W-2 to the taxpayer's income data (income/w2s.json). Use when the taxpayer reads off a W-2 they have not entered yet. All money fields are USD numbers (use 0 if blank).",
 "parameters": {"type": "OBJECT", "properties": {
   "employer": {"type": "STRING", "description": "Employer name (W-2 box c)"},
   "ein": {"type": "STRING", "description": "Employer EIN, format XX-XXXXXXX (W-2 box b). Optional."},
   "box1": {"type": "NUMBER", "description": "Box 1 — Wages, tips, other compensation"},
   "box2": {"type": "NUMBER", "description": "Box 2 — Federal income tax withheld"},
   "box3": {"type": "NUMBER", "description": "Box 3 — Social Security wages"},
   "box4": {"type": "NUMBER", "description": "Box 4 — Social Security tax withheld"},
   "box5": {"type": "NUMBER", "description": "Box 5 — Medicare wages and tips"},
   "box6": {"type": "NUMBER", "description": "Box 6 — Medicare tax withheld"},
   "box12": {"type": "ARRAY", "description": "Box 12 codes (e.g. D=$5000 401(k); DD=health coverage). Optional.",
     "items": {"type": "OBJECT", "properties": {
       "code": {"type": "STRING", "description": "Box 12 letter code (A–HH)"},
       "amount": {"type": "NUMBER", "description": "Dollar amount for this code"}},
      "required": ["code", "amount"]}},
   "box13": {"type": "OBJECT", "description": "Box 13 checkboxes. Optional.", "properties": {
     "statutoryEmployee": {"type": "BOOLEAN"},
     "retirementPlan": {"type": "BOOLEAN"},
     "thirdPartySickPay": {"type": "BOOLEAN"}}},
   "box16": {"type": "NUMBER", "description": "Box 16 — State wages. Optional."},
   "box17": {"type": "NUMBER", "description": "Box 17 — State income tax withheld. Optional."},
   "state": {"type": "STRING", "description": "Two-letter state postal code for box 16/17 (e.g. \"CA\"). Optional."}},
  "required": ["employer", "box1", "box2", "box3", "box4", "box5", "box6"]}},
{"name": "add_1099",
 "description": "Append a 1099 of the given form type to the taxpayer's income data. The required fields inside `payload` depend on `form`: 1099-INT → {payer, box1 (interest), box2?, box3?, box4?, box8?, box13?}; 1099-DIV → {payer, box1a (ordinary), box1b (qualified), box2a?, box2b?, box3?, box4?, box5?, box7?}; 1099-MISC → {payer, box1?, box2?, box3?, box4?, box7?}; 1099-NEC → {payer, box1, box4?}; 1099-R → {payer, box1, box2a?, box2b?, box4?, box5?, box7, box7IraSepSimple? (the IRA/SEP/SIMPLE box), box9b?, box12?, state?}; 1099-B → {payer, box1a (description), box1b? (date acquired), box1c (date sold), box1d (proceeds), box1e (cost basis), box1f?, box1g?, box2 (ST/LT/Ord), basisReportedToIRS?}; 1099-K → {payer, grossPSEAmount, state?}.",
 "parameters": {"type": "OBJECT", "properties": {
   "form": {"type": "STRING", "description": "Which 1099 variant", "enum": ["1099-INT", "1099-DIV", "1099-MISC", "1099-NEC", "1099-R", "1099-B", "1099-K"]},
   "payload": {"type": "OBJECT", "description": "Form-specific fields (see top-level description). All money values are USD numbers."}},
  "required": ["form", "payload"]}},
{"name": "add_dependent",
 "description": "Append a dependent to the taxpayer's personal data. Used for CTC/ODC/EITC qualification.",
 "parameters": {"type": "OBJECT", "properties": {
   "firstName": {"type": "STRING"},
   "lastName": {"type": "STRING"},
   "ssn": {"type": "STRING", "description": "SSN format XXX-XX-XXXX. Optional if not yet known."},
   "relationship": {"type": "STRING", "description": "e.g. \"son\", \"daughter\", \"stepchild\", \"qualifying relative\""},
   "dateOfBirth": {"type": "STRING", "description": "ISO date YYYY-MM-DD"},
   "monthsLivedWithYou": {"type": "NUMBER", "description": "Months in 2025 the dependent lived with the taxpayer (0–12)"},
   "qualifiesForCTC": {"type": "BOOLEAN", "description": "True if under 17 with SSN — qualifies for Child Tax Credit. Optional; engine recomputes from age/SSN if omitted."},
   "isFullTimeStudent": {"type": "BOOLEAN", "description": "True if a full-time student (extends EITC age to under 24). Optional."}},
  "required": ["firstName", "lastName", "relationship", "dateOfBirth", "monthsLivedWithYou"]}},
{"name": "add_property",
 "description": "Append a property record (rental, primary residence, or investment) to the taxpayer's data. Rentals flow into Schedule E; investment / primary properties are kept for context, capital-gain calc, and home-sale exclusion.",
 "parameters": {"type": "OBJECT", "properties": {
   "address": {"type": "STRING"},
   "type": {"type": "STRING", "enum": ["rental", "primary", "investment"]},
   "purchaseDate": {"type": "STRING", "description": "ISO date YYYY-MM-DD. Optional."},
   "basis": {"type": "NUMBER", "description": "Cost basis (purchase price + capital improvements). Optional."},
   "fairRentalDays": {"type": "NUMBER", "description": "Schedule E line 2 — days rented at fair value. Required for rentals."},
   "personalUseDays": {"type": "NUMBER", "description": "Schedule E line 2 — days of personal use. Required for rentals."}},
  "required": ["address", "type"]}},
{"name": "add_dependent_care_provider",
 "description": "Append a dependent-care provider for Form 2441 (childcare credit). Each provider needs a name, ID (EIN or SSN), and the amount paid.",
 "parameters": {"type": "OBJECT", "properties": {
   "name": {"type": "STRING", "description": "Provider name (daycare, sitter, after-school program)"},
   "address": {"type": "STRING", "description": "Provider address. Optional."},
   "einOrSsn": {"type": "STRING", "description": "Provider EIN (XX-XXXXXXX) or SSN (XXX-XX-XXXX). Optional but required for the credit on a real return."},
   "amountPaid": {"type": "NUMBER", "description": "Total paid to this provider in 2025 for qualifying care."}},
  "required": ["name", "amountPaid"]}},
{"name": "add_education_student",
 "description": "Append an education-credit student record (Form 8863). One per student per year. Choose AOTC for the first 4 undergraduate years (refundable, $2,500 max); LLC for graduate / continuing ed ($2,000 nonrefundable).",
 "parameters": {"type": "OBJECT", "properties": {
   "name": {"type": "STRING", "description": "Student name (taxpayer, spouse, or a dependent)"},
   "ssn": {"type": "STRING", "description": "Student SSN, format XXX-XX-XXXX. Optional."},
   "school": {"type": "STRING", "description": "School name (1098-T box 0)"},
   "qualifiedExpenses": {"type": "NUMBER", "description": "1098-T box 1 minus box 5 (tuition + required fees minus scholarships)."},
   "creditChoice": {"type": "STRING", "description": "Which credit to claim for this student", "enum": ["AOTC", "LLC"]}},
  "required": ["name", "school", "qualifiedExpenses", "creditChoice"]}}
])json";

}  // namespace

const Json& assistantToolDeclarations() {
  static const Json declarations = Json::parse(kDeclarations);
  return declarations;
}

}  // namespace ombrel
