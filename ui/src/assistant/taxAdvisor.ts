// The AI Tax Advisor page's data, worked out by the core from the workspace: the cards, the
// documents, the completion status and the forms. The page only shows it.
import { invoke, type Json } from '../bridge';

export interface AdvisorQuestion {
  id: string;
  type: 'choice' | 'number' | 'yes-no';
  text: string;
  context: string;
  options?: string[];
}

export interface AdvisorUncertainField {
  field: string;
  reason: string;
  impact: string;
  suggestedQuestion: string;
}

export interface AdvisorDocument {
  type: string;
  issuer: string;
  source: string;
  confidence: number;
  confidenceLabel: string;
  fields: { name: string; value: Json }[];
}

export interface AdvisorSection {
  id: string;
  title: string;
  complete: boolean;
  confidence: number;
}

export interface AdvisorForm {
  id: string;
  title: string;
  status: 'included' | 'probable' | 'uncertain';
}

export interface AdvisorView {
  attentionCount: number;
  questions: AdvisorQuestion[];
  uncertainFields: AdvisorUncertainField[];
  documents: AdvisorDocument[];
  completionPercentage: number;
  isComplete: boolean;
  sections: AdvisorSection[];
  documentsUploaded: number;
  documentsExpected: number;
  forms: AdvisorForm[];
}

export interface AdvisorAnswer {
  view: AdvisorView;
  result: { formsAdded: string[]; completionPercentage: number; isComplete: boolean };
}

// Rebuilds the page's profile session from the workspace.
export function loadAdvisorView(): Promise<AdvisorView> {
  return invoke('tax_advisor_view');
}

// Answers a question (or an uncertain field's card, by its field name).
export async function answerAdvisorQuestion(questionId: string, value: Json): Promise<AdvisorView> {
  const answer = await invoke('tax_advisor_answer', { questionId, value });
  return answer.view;
}

// "$52,000": amounts of the document cards.
export function dollars(value: Json): string {
  if (typeof value !== 'number') return String(value ?? '');
  return `$${value.toLocaleString('en-US', { maximumFractionDigits: 2 })}`;
}

// "nonemployeeCompensation" -> "Nonemployee Compensation".
export function fieldLabel(name: string): string {
  const words = name.replace(/([a-z0-9])([A-Z])/g, '$1 $2');
  return words.charAt(0).toUpperCase() + words.slice(1);
}
