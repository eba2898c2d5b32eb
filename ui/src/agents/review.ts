// The review of the return as the core's `run_review` answers it: the findings of the review
// agents, the audit-risk score with its factors, the summary counts and the timing.

export type Severity = 'critical' | 'warning' | 'suggestion' | 'info';

export interface Finding {
  id?: string;
  agent: string;
  severity: Severity | string;
  category: string;
  title: string;
  description: string;
  impact: number;
  confidence: number;
  code: string;
  recommendation: string;
  irsReference?: string;
  field?: string;
}

export interface RiskFactor {
  name: string;
  weight: number;
  score: number;
  description: string;
}

// A document or amount the return leaves out because it could not be read, as the core says it.
export interface UnreadableNote {
  kind: string;
  file: string;
  reason: string;
  message: string;
}

export interface ReviewResult {
  findings: Finding[];
  auditRisk: { overall: number; factors: RiskFactor[] };
  summary: { criticalCount: number; warningCount: number; suggestionCount: number; estimatedRefundImpact: number };
  timing: { totalMs: number };
  // Documents and amounts left out of the return because they could not be read.
  unreadable?: UnreadableNote[];
}

export const AGENT_HEADINGS: Record<string, string> = {
  accuracy: 'Accuracy',
  deduction: 'Deduction Optimizer',
  credit: 'Credit Optimizer',
  auditRisk: 'Audit Risk',
  compliance: 'Compliance',
  strategy: 'Tax Strategy',
};

// Findings grouped by agent, the groups in the order their first finding appears.
export function groupByAgent(findings: readonly Finding[]): { agent: string; heading: string; findings: Finding[] }[] {
  const groups: { agent: string; heading: string; findings: Finding[] }[] = [];
  for (const finding of findings) {
    let group = groups.find((candidate) => candidate.agent === finding.agent);
    if (!group)
      groups.push(
        (group = { agent: finding.agent, heading: AGENT_HEADINGS[finding.agent] ?? finding.agent, findings: [] }),
      );
    group.findings.push(finding);
  }
  return groups;
}

// US dollars without forced decimals; "—" for a value that is not a finite number.
export function reviewDollars(amount: number | null | undefined): string {
  if (typeof amount !== 'number' || !Number.isFinite(amount)) return '—';
  const text = Math.abs(amount).toLocaleString('en-US', { maximumFractionDigits: 2 });
  return amount < 0 ? `-$${text}` : `$${text}`;
}

// Where a finding's field is edited: the review section and the field's name there. Input
// paths ("primary.ssn", "w2s[0].wages") map onto the documents the sections edit.
const FIELD_PLACES: [RegExp, string, ((match: RegExpMatchArray) => string)?][] = [
  [/^filingStatus$/, 'personal', () => 'filingStatus'],
  [/^primary\.(\w+)$/, 'personal', (m) => `primary${personalField(m[1])}`],
  [/^spouse\.(\w+)$/, 'personal', (m) => `spouse${personalField(m[1])}`],
  [/^dependents/, 'personal', () => 'dependents'],
  [/^(w2s|income1099|form1099R|scheduleCBusinesses|scheduleEProperties|scheduleK1s|socialSecurity)/, 'income'],
  [/^(capitalGainTransactions|form1099BTransactions)/, 'capital-gains'],
  [/^gambling/, 'gambling'],
  [
    /^(hsaContributions|hsaDeduction|hsaCoverageType|seTaxDeduction|sehiPremiums|studentLoanInterest|iraDeduction|educatorExpenses|qbiLossCarryforward)$/,
    'adjustments',
    (m) => m[1],
  ],
  [
    /^(medicalExpenses|stateTaxesPaid|propertyTaxes|mortgageInterest\w*|cashContributions|noncashContributions|charitableContributions|investmentInterest|casualtyLoss\w*|deductionMethod)$/,
    'deductions',
    (m) => m[1],
  ],
  [/^(childcare|careProviders|qualifyingCarePersons|educationStudents|energy|acaMonths|householdSize)/, 'credits'],
  [/^(estimatedTax\w*|federalWithholding|otherPayments)$/, 'payments', (m) => m[1]],
];

function personalField(key: string): string {
  const names: Record<string, string> = {
    ssn: 'SSN',
    dateOfBirth: 'DOB',
    firstName: 'FirstName',
    lastName: 'LastName',
    isBlind: 'IsBlind',
    isOver65: 'IsOver65',
  };
  return names[key] ?? key.charAt(0).toUpperCase() + key.slice(1);
}

export function placeOfField(field: string | undefined): { section: string; field?: string } | null {
  if (!field) return null;
  for (const [pattern, section, name] of FIELD_PLACES) {
    const match = field.match(pattern);
    if (match) return { section, field: name?.(match) };
  }
  return null;
}
