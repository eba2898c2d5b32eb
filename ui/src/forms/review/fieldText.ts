// How the editing sections' fields read what people type and show what is stored: amounts
// ("42,000.00", "$1,200"), SSNs and EINs (digits only, shown with hyphens, an SSN masked while
// not focused). Presentation only: the meaning of the numbers is the core's.

export type FieldType = 'text' | 'ssn' | 'ein' | 'date' | 'select' | 'currency' | 'number' | 'checkbox' | 'address';

export interface FieldOption {
  value: string;
  label: string;
}

export interface FieldDefinition {
  name: string;
  label: string;
  type: FieldType;
  required?: boolean;
  group?: string;
  helpText?: string;
  placeholder?: string;
  options?: FieldOption[];
  min?: number;
  max?: number;
  step?: number;
  default?: unknown;
  // A date of birth that also sets this 65-or-older flag.
  setsOver65?: string;
}

export const AMOUNT_MESSAGE = 'Enter a dollar amount, such as 1,234.50';
export const SSN_MESSAGE = 'SSN must be 9 digits';
export const EIN_MESSAGE = 'EIN must be 9 digits';

// The number an amount field's text stands for: null for an empty field, NaN for text that is
// not an amount. Everything but digits, the point and the minus sign is dropped first, so
// "$1,234.50" reads 1234.5; text with no digit at all is not an amount.
export function readAmount(text: string): number | null {
  if (text.trim() === '') return null;
  const kept = text.replace(/[^0-9.-]/g, '');
  if (!/[0-9]/.test(kept)) return Number.NaN;
  if (!/^-?(\d+\.?\d*|\.\d+)$/.test(kept)) return Number.NaN;
  return Number(kept);
}

// A stored amount as the field shows it while not focused: "$1,234.50"; "" when none.
export function showAmount(value: unknown): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  const text = Math.abs(value).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  return value < 0 ? `-$${text}` : `$${text}`;
}

export const digitsOnly = (text: string, most = 9) => text.replace(/\D/g, '').slice(0, most);

// "123456789" → "123-45-6789" (as far as the digits go).
export function showSsn(digits: string): string {
  if (digits.length <= 3) return digits;
  if (digits.length <= 5) return `${digits.slice(0, 3)}-${digits.slice(3)}`;
  return `${digits.slice(0, 3)}-${digits.slice(3, 5)}-${digits.slice(5)}`;
}

// The first five digits hidden: "•••-••-6789".
export function maskSsn(digits: string): string {
  if (digits.length === 0) return '';
  const hidden = '•'.repeat(Math.min(5, digits.length)) + digits.slice(5);
  return showSsn(hidden);
}

export function showEin(digits: string): string {
  return digits.length <= 2 ? digits : `${digits.slice(0, 2)}-${digits.slice(2)}`;
}

export function identifierMessage(type: 'ssn' | 'ein', digits: string): string | null {
  if (digits.length === 0 || digits.length === 9) return null;
  return type === 'ssn' ? SSN_MESSAGE : EIN_MESSAGE;
}

// A fresh identifier for a new list row.
export function freshRowId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `row-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

// A new list row: a fresh id and the fields' defaults, nothing else.
export function newRow(fields: readonly FieldDefinition[]): Record<string, unknown> {
  const row: Record<string, unknown> = { id: freshRowId() };
  for (const field of fields) if (field.default !== undefined) row[field.name] = field.default;
  return row;
}
