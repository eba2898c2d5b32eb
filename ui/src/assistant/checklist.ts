// The document checklist as the host reads it: the file's text and its parsed form. Line
// numbers count from 0 in file order; edits name an item by its line and its text.

export interface ChecklistStats {
  total: number;
  checked: number;
  percent: number;
}

export interface ChecklistItem {
  line: number;
  checked: boolean;
  text: string;
  section: string;
}

export interface ChecklistFile {
  path: string;
  taxYear: number;
  text: string;
  checklist: {
    title: string;
    sections: { line: number; name: string; stats: ChecklistStats }[];
    items: ChecklistItem[];
    tables: { line: number; section: string; rows: string[][] }[];
    stats: ChecklistStats;
  };
}

// "checklist:changed": the file after an edit made outside this page (same shape).
export const CHECKLIST_CHANGED = 'checklist:changed';

export const NO_STATS: ChecklistStats = { total: 0, checked: 0, percent: 0 };

export function isChecklistFile(value: unknown): value is ChecklistFile {
  if (typeof value !== 'object' || value === null) return false;
  const file = value as Partial<ChecklistFile>;
  return typeof file.text === 'string' && typeof file.checklist === 'object' && file.checklist !== null;
}

interface CategoryStyle {
  name: string;
  icon: string;
  tone: string;
}

// Section headers take an icon and a colour family from their category.
const CATEGORY_STYLES: CategoryStyle[] = [
  { name: 'W-2 Employment Income', icon: '💼', tone: 'income' },
  { name: '1099 Income Forms', icon: '📄', tone: 'income' },
  { name: '1098 Mortgage Interest', icon: '🏠', tone: 'home' },
  { name: 'Health Insurance', icon: '🏥', tone: 'health' },
  { name: 'Business Income & Expenses (Schedule C)', icon: '💼', tone: 'business' },
  { name: 'Rental Property', icon: '🏘️', tone: 'rental' },
  { name: 'Property Taxes (SALT Deduction)', icon: '🏛️', tone: 'property' },
  { name: 'Property Insurance', icon: '🛡️', tone: 'property' },
  { name: 'Credits', icon: '✨', tone: 'credits' },
  { name: 'New for 2025: Baby/Dependent', icon: '👶', tone: 'family' },
  { name: 'Other Items', icon: '📋', tone: 'other' },
];
const NEUTRAL: CategoryStyle = { name: '', icon: '📄', tone: 'neutral' };
const byName = (name: string) => CATEGORY_STYLES.find((style) => style.name === name) ?? NEUTRAL;

// The exact name; else an entry whose name contains the header or is contained in it
// (ignoring case); else by keywords; else the neutral style.
export function categoryStyle(header: string): CategoryStyle {
  const exact = CATEGORY_STYLES.find((style) => style.name === header);
  if (exact) return exact;
  const lower = header.toLowerCase();
  if (lower) {
    const near = CATEGORY_STYLES.find((style) => {
      const name = style.name.toLowerCase();
      return name.includes(lower) || lower.includes(name);
    });
    if (near) return near;
  }
  const has = (...words: string[]) => words.some((word) => lower.includes(word));
  if (has('income', 'w-2', '1099', '1098')) return byName('W-2 Employment Income');
  if (has('business', 'schedule c')) return byName('Business Income & Expenses (Schedule C)');
  if (has('rental', 'schedule e')) return byName('Rental Property');
  if (has('credit')) return byName('Credits');
  if (has('deduction', 'property tax', 'insurance')) return byName('Property Taxes (SALT Deduction)');
  return NEUTRAL;
}
