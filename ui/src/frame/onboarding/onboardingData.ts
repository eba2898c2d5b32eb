// What the first-run wizard collects, its steps and its choice tables. The words here are the
// wizard's own; what the data becomes in the workspace is decided by the core.

export type FilingStatus = 'single' | 'mfj' | 'mfs' | 'hoh';
export type IncomeType = 'w2' | 'self-employment' | 'rental' | 'investments' | 'retirement';
export type FilingMode = 'document-prep' | 'full-service';

export interface Dependent {
  id: string;
  name: string;
  ssn: string;
  dob: string;
  relationship: string;
}

export interface OnboardingData {
  taxYear: number;
  workingDirectory: string;
  importedFilePath: string | null;
  importedFileName: string | null;
  filingStatus: FilingStatus;
  primaryFirstName: string;
  primaryLastName: string;
  spouseFirstName: string;
  spouseLastName: string;
  dependents: Dependent[];
  incomeTypes: IncomeType[];
  states: string[];
  mode: FilingMode;
  aiExtractedProfile: string | null;
}

export function initialOnboardingData(now = new Date()): OnboardingData {
  return {
    taxYear: now.getFullYear() - 1,
    workingDirectory: '',
    importedFilePath: null,
    importedFileName: null,
    filingStatus: 'single',
    primaryFirstName: '',
    primaryLastName: '',
    spouseFirstName: '',
    spouseLastName: '',
    dependents: [],
    incomeTypes: [],
    states: [],
    mode: 'document-prep',
    aiExtractedProfile: null,
  };
}

export const STEPS = [
  { id: 'welcome', label: '' },
  { id: 'directory', label: 'Directory' },
  { id: 'import', label: 'Import' },
  { id: 'profile', label: 'Profile' },
  { id: 'mode', label: 'Mode' },
  { id: 'confirm', label: 'Confirm' },
] as const;
export type StepId = (typeof STEPS)[number]['id'];
export const LAST_STEP = STEPS.length - 1;

export function stepIndex(id: unknown): number {
  return STEPS.findIndex((step) => step.id === id);
}

export const FILING_STATUSES: { value: FilingStatus; label: string }[] = [
  { value: 'single', label: 'Single' },
  { value: 'mfj', label: 'Married Filing Jointly' },
  { value: 'mfs', label: 'Married Filing Separately' },
  { value: 'hoh', label: 'Head of Household' },
];

export const INCOME_TYPES: { value: IncomeType; label: string; description: string }[] = [
  { value: 'w2', label: 'W-2 Employment', description: 'Wages from an employer' },
  { value: 'self-employment', label: 'Self-Employment', description: '1099-NEC, freelance, or business income' },
  { value: 'rental', label: 'Rental Income', description: 'Income from rental properties' },
  { value: 'investments', label: 'Investments', description: 'Stocks, dividends, interest (1099-B/DIV/INT)' },
  { value: 'retirement', label: 'Retirement', description: 'Pension or IRA distributions (1099-R)' },
];

export const STATES = [
  'AL',
  'AK',
  'AZ',
  'AR',
  'CA',
  'CO',
  'CT',
  'DE',
  'FL',
  'GA',
  'HI',
  'ID',
  'IL',
  'IN',
  'IA',
  'KS',
  'KY',
  'LA',
  'ME',
  'MD',
  'MA',
  'MI',
  'MN',
  'MS',
  'MO',
  'MT',
  'NE',
  'NV',
  'NH',
  'NJ',
  'NM',
  'NY',
  'NC',
  'ND',
  'OH',
  'OK',
  'OR',
  'PA',
  'RI',
  'SC',
  'SD',
  'TN',
  'TX',
  'UT',
  'VT',
  'VA',
  'WA',
  'WV',
  'WI',
  'WY',
  'DC',
];

export const DEFAULT_FOLDER_SUFFIX = '/Documents/Taxes/2025';
export const DEFAULT_FOLDER_NOTE = '~/Documents/Taxes/2025';

export const isMarried = (status: FilingStatus) => status === 'mfj' || status === 'mfs';

export function filingStatusLabel(status: FilingStatus): string {
  return FILING_STATUSES.find((choice) => choice.value === status)?.label ?? status;
}

export function taxYearLabel(year: number): string {
  return `${year} (filed in ${year + 1})`;
}

const filled = (text: string) => text.trim() !== '';

export function profileComplete(data: OnboardingData): boolean {
  return (
    filled(data.primaryFirstName) &&
    filled(data.primaryLastName) &&
    FILING_STATUSES.some((choice) => choice.value === data.filingStatus) &&
    data.incomeTypes.length > 0 &&
    data.states.length > 0 &&
    (!isMarried(data.filingStatus) || (filled(data.spouseFirstName) && filled(data.spouseLastName)))
  );
}

export function fileNameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

// What the core answers about a folder the user chose.
export interface WorkingFolder {
  path: string;
  existingWorkspace: { taxYear: number | null; filingStatus: string; primaryName: string; mode: string } | null;
}

export type ImportStatus = 'none' | 'processing' | 'done' | 'needs-password' | 'failed';

// A previous return read into the wizard's data (only fields the user left untouched filled).
export interface PreviousReturnImport {
  status: 'done' | 'needs-password' | 'failed';
  data: OnboardingData;
  error?: string;
}
