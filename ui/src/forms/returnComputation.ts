// The computed return of the current workspace, as the core answers `compute_return`.
import { invoke } from '../bridge';

export interface LineItem {
  line: string;
  description: string;
  value: number | null;
}

export interface FederalReturn {
  lineItems?: LineItem[];
  agi?: number;
  taxableIncome?: number;
  totalTax?: number;
  totalPayments?: number;
  refundOrOwed?: number;
}

export interface SouthCarolinaFigures {
  scTaxableIncome: number;
  scTax: number;
  scCredits: number;
  scTaxAfterCredits: number;
  scWithholding: number;
  scRefundOrOwed: number;
}

export interface StateReturn {
  state: string; // "SC" or "UNSUPPORTED"
  output?: SouthCarolinaFigures;
  stateCode?: string;
  reason?: string; // "SC" without output: why no worksheet was computed for the year
}

// A line of the return as a reader of Form 1040 expects it: where it sits on the forms, and
// the supporting schedules' lines that feed it.
export interface PresentedLine {
  line: string;
  where: string;
  description: string;
  value: number | null;
  supporting: PresentedLine[];
}

// A document or amount the core could not read; it is left out of the return.
export interface UnreadableEntry {
  kind: 'unreadable-document' | 'unreadable-value';
  file: string;
  field?: string;
  reason: string;
  message: string;
}

export interface ReturnComputation {
  unreadable?: UnreadableEntry[];
  federal?: FederalReturn;
  form1040Lines?: PresentedLine[];
  residentState?: string;
  stateReturn?: StateReturn;
  filingStatus?: string;
}

export function computeReturn(): Promise<ReturnComputation> {
  return invoke('compute_return');
}

// The value of a Form 1040 line ("9", "11") of the computed return, when it has one.
export function lineValue(federal: FederalReturn | null | undefined, line: string): number | undefined {
  const item = federal?.lineItems?.find((candidate) => candidate.line === line);
  return typeof item?.value === 'number' && Number.isFinite(item.value) ? item.value : undefined;
}

// Whole dollars without a sign; "—" for a missing value.
export function wholeDollars(amount: number | undefined | null): string {
  if (typeof amount !== 'number' || !Number.isFinite(amount)) return '—';
  return `$${Math.round(Math.abs(amount)).toLocaleString('en-US')}`;
}

// Dollars with thousands separators and up to two decimals (trailing zeros dropped), a
// negative amount in parentheses, "—" for a value that is not a finite number.
export function lineAmount(amount: number | undefined | null): string {
  if (typeof amount !== 'number' || !Number.isFinite(amount)) return '—';
  const text = `$${Math.abs(amount).toLocaleString('en-US', { minimumFractionDigits: 0, maximumFractionDigits: 2 })}`;
  return amount < 0 ? `(${text})` : text;
}
