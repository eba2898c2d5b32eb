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
}

export interface ReturnComputation {
  federal?: FederalReturn;
  residentState?: string;
  stateReturn?: StateReturn;
  filingStatus?: string;
}

export function computeReturn(): Promise<ReturnComputation> {
  return invoke('compute_return');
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
