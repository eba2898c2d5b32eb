// The blocks of the editing sections whose figures the core computes: the tax-year choice,
// the standard-versus-itemized comparison and the forced method, the child-credit counts, the
// Saver's Credit note and the premium-tax-credit months.
import { useEffect, useState } from 'react';
import { invoke } from '../../bridge';
import { DATA_SAVED, eventBus } from '../../frame/eventBus';
import { wholeDollars } from '../returnComputation';
import { FieldGroups, FieldInput } from './FieldInput';
import type { FieldDefinition } from './fieldText';
import type { BlockDefinition } from './sectionDefinition';
import type { DocumentRecord } from './useDocument';

export interface DeductionComparison {
  taxYear: number;
  filingStatus: string;
  standard: number;
  saltCap: number;
  medical: number;
  salt: number;
  mortgage: number;
  charity: number;
  other: number;
  itemized: number;
  automatic: 'standard' | 'itemized';
  method: '' | 'standard' | 'itemized';
}

export interface DependentCounts {
  qualifyingChildren: number;
  otherDependents: number;
}

interface BlockProps {
  block: BlockDefinition;
  record: DocumentRecord;
  setField: (name: string, value: unknown) => void;
  update: (change: (record: DocumentRecord) => DocumentRecord) => void;
}

// A core answer that is asked again after every saved document.
function useCoreAnswer<T>(ask: () => Promise<T>): T | null {
  const [answer, setAnswer] = useState<T | null>(null);
  useEffect(() => {
    let live = true;
    let latest = 0;
    const refresh = () => {
      const request = ++latest;
      ask().then(
        (value) => live && request === latest && setAnswer(value),
        () => undefined,
      );
    };
    refresh();
    const stop = eventBus.on(DATA_SAVED, refresh);
    return () => {
      live = false;
      stop();
    };
    // `ask` is a fixed request per block.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return answer;
}

function TaxYearBlock({ block, record, setField }: BlockProps) {
  const [years, setYears] = useState<number[]>([]);
  useEffect(() => {
    invoke('supported_tax_years').then(
      (list) => setYears([...list].sort((a, b) => b - a)),
      () => setYears([]),
    );
  }, []);
  const previous = new Date().getFullYear() - 1;
  const fallback = years.includes(previous) ? previous : (years[0] ?? previous);
  const stored = typeof record.taxYear === 'number' ? record.taxYear : Number(record.taxYear);
  const value = Number.isInteger(stored) && stored > 0 ? stored : fallback;
  return (
    <section className="form-block">
      <div className="field" data-field="taxYear">
        <label htmlFor="field-taxYear">{block.title}</label>
        <select id="field-taxYear" value={value} onChange={(event) => setField('taxYear', Number(event.target.value))}>
          {years.map((year) => (
            <option key={year} value={year}>
              {year} (filed in {year + 1})
            </option>
          ))}
        </select>
        <small className="help">{block.description}</small>
      </div>
    </section>
  );
}

function DeductionComparisonBlock({ block }: BlockProps) {
  const comparison = useCoreAnswer(() => invoke('deduction_comparison'));
  if (!comparison) return <p role="status">Loading...</p>;
  const chosen = comparison.method || comparison.automatic;
  const saltLabel =
    comparison.taxYear >= 2025
      ? `SALT (capped ${wholeDollars(comparison.saltCap)} per OBBBA 2025)`
      : `SALT (capped ${wholeDollars(comparison.saltCap)})`;
  const rows: [string, number][] = [
    ['Medical (>7.5% AGI floor)', comparison.medical],
    [saltLabel, comparison.salt],
    ['Mortgage interest', comparison.mortgage],
    ['Charitable (cash + non-cash)', comparison.charity],
    ['Investment interest / casualty / gambling', comparison.other],
  ];
  return (
    <section className="form-block">
      <h3>{block.title}</h3>
      <table className="comparison" data-testid="deduction-comparison">
        <thead>
          <tr>
            <th scope="col">
              <span className="visually-hidden">Row</span>
            </th>
            <th scope="col" className={chosen === 'standard' ? 'chosen' : ''}>
              Standard Deduction
            </th>
            <th scope="col" className={chosen === 'itemized' ? 'chosen' : ''}>
              Itemized Deductions
            </th>
          </tr>
        </thead>
        <tbody>
          <tr className="total">
            <th scope="row">Total</th>
            <td className={chosen === 'standard' ? 'chosen' : ''}>{wholeDollars(comparison.standard)}</td>
            <td className={chosen === 'itemized' ? 'chosen' : ''}>{wholeDollars(comparison.itemized)}</td>
          </tr>
          {rows.map(([label, amount]) => (
            <tr key={label}>
              <th scope="row">{label}</th>
              <td>—</td>
              <td>{wholeDollars(amount)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

function DeductionMethodBlock({ block, record, setField }: BlockProps) {
  const comparison = useCoreAnswer(() => invoke('deduction_comparison'));
  const method =
    record.deductionMethod === 'standard' || record.deductionMethod === 'itemized' ? record.deductionMethod : '';
  const automatic = comparison?.automatic ?? 'standard';
  const choices: [string, string][] = [
    ['', `Auto (engine picks: ${automatic})`],
    ['standard', 'Force standard'],
    ['itemized', 'Force itemized'],
  ];
  return (
    <section className="form-block">
      <h3>{block.title}</h3>
      <p className="description">{block.description}</p>
      <div className="choice-buttons" role="group" aria-label={block.title}>
        {choices.map(([value, label]) => (
          <button
            key={value || 'auto'}
            type="button"
            aria-pressed={method === value}
            className={method === value ? 'primary' : ''}
            onClick={() => setField('deductionMethod', value || undefined)}
          >
            {label}
          </button>
        ))}
      </div>
    </section>
  );
}

function DeductionFootnote() {
  const comparison = useCoreAnswer(() => invoke('deduction_comparison'));
  if (!comparison) return null;
  return (
    <p className="footnote">
      Standard deduction for {comparison.filingStatus.toUpperCase()} in {comparison.taxYear}:{' '}
      {wholeDollars(comparison.standard)}. SALT cap: {wholeDollars(comparison.saltCap)}
      {comparison.taxYear >= 2025 ? ' under the One Big Beautiful Bill Act' : ''}.
    </p>
  );
}

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

function ChildCreditBlock({ block }: BlockProps) {
  const counts = useCoreAnswer(() => invoke('dependent_counts'));
  return (
    <section className="form-block">
      <h3>{block.title}</h3>
      <p className="description">
        Computed automatically from your dependents. Add or edit dependents in <strong>Personal Info</strong>.
      </p>
      {counts && counts.qualifyingChildren + counts.otherDependents === 0 && (
        <p className="note">You haven’t added any dependents yet. Go to Personal Info to add them.</p>
      )}
      {counts && counts.qualifyingChildren > 0 && (
        <p>
          {plural(counts.qualifyingChildren, 'qualifying child', 'qualifying children')} under 17 with SSN — eligible
          for Child Tax Credit (up to $2,200 each, OBBBA 2025).
        </p>
      )}
      {counts && counts.otherDependents > 0 && (
        <p>
          {plural(counts.otherDependents, 'other dependent', 'other dependents')} — eligible for Credit for Other
          Dependents ($500 each).
        </p>
      )}
    </section>
  );
}

function SaversCreditBlock({ block }: BlockProps) {
  const adjustments = useCoreAnswer(() => invoke('read_document', { name: 'adjustments' }));
  const ira =
    adjustments && typeof adjustments === 'object' && !Array.isArray(adjustments) ? adjustments.iraDeduction : null;
  return (
    <section className="form-block">
      <h3>{block.title}</h3>
      <p className="description">
        Computed from retirement contributions you’ve already entered in Adjustments and from W-2 box 12 codes. No
        separate input needed here.
      </p>
      {!(typeof ira === 'number' && ira > 0) && (
        <p className="note">
          You haven’t entered any retirement contributions in Adjustments. Add contributions there if you’d like the
          engine to evaluate the Saver’s Credit.
        </p>
      )}
    </section>
  );
}

type MonthRow = { month: number; premium?: number; slcsp?: number; advancePTC?: number };

const MONTH_FIELDS: FieldDefinition[] = [
  { name: 'premium', label: 'Premium', type: 'currency' },
  { name: 'slcsp', label: 'SLCSP', type: 'currency' },
  { name: 'advancePTC', label: 'Advance PTC', type: 'currency' },
];

function twelveMonths(existing: readonly MonthRow[]): MonthRow[] {
  return Array.from(
    { length: 12 },
    (_, index) => existing.find((row) => row.month === index + 1) ?? { month: index + 1 },
  );
}

function AcaMonthsBlock({ block, record, update }: BlockProps) {
  const rows = Array.isArray(record.acaMonths) ? (record.acaMonths as MonthRow[]) : [];
  const setRows = (next: MonthRow[]) => update((current) => ({ ...current, acaMonths: next }));
  const prefill = () => setRows(twelveMonths(rows));
  return (
    <section className="form-block">
      <h3>{block.title}</h3>
      <p className="description">{block.description}</p>
      <FieldGroups
        fields={block.fields ?? []}
        record={record}
        onField={(field, value) =>
          update((current) => {
            const next = { ...current };
            if (value === undefined) delete next[field.name];
            else next[field.name] = value;
            return next;
          })
        }
      />
      <div className="field field-checkbox">
        <label htmlFor="field-acaFullYear">
          <input
            id="field-acaFullYear"
            type="checkbox"
            checked={false}
            onChange={() => rows.length < 12 && prefill()}
          />{' '}
          Coverage applied for the full year (12 months)
        </label>
        <small className="help">
          Quick alternative if every month is identical — the engine treats partial-year coverage line-by-line either
          way.
        </small>
      </div>
      <button type="button" onClick={prefill}>
        Pre-fill 12 months
      </button>
      {rows.length === 0 ? (
        <p className="hint">
          Click “Pre-fill 12 months” or leave empty if you weren’t enrolled in marketplace coverage.
        </p>
      ) : (
        <table className="aca-months">
          <thead>
            <tr>
              <th scope="col">Month</th>
              {MONTH_FIELDS.map((field) => (
                <th key={field.name} scope="col">
                  {field.label}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, index) => (
              <tr key={row.month}>
                <th scope="row">{row.month}</th>
                {MONTH_FIELDS.map((field) => (
                  <td key={field.name}>
                    <FieldInput
                      field={{ ...field, label: `${field.label}, month ${row.month}` }}
                      value={row[field.name as keyof MonthRow]}
                      scope={`aca-${row.month}`}
                      onChange={(value) =>
                        setRows(rows.map((other, at) => (at === index ? { ...other, [field.name]: value } : other)))
                      }
                    />
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

export function ComputedBlock(props: BlockProps) {
  switch (props.block.kind) {
    case 'tax-year':
      return <TaxYearBlock {...props} />;
    case 'deduction-comparison':
      return <DeductionComparisonBlock {...props} />;
    case 'deduction-method':
      return <DeductionMethodBlock {...props} />;
    case 'deduction-footnote':
      return <DeductionFootnote />;
    case 'child-credit':
      return <ChildCreditBlock {...props} />;
    case 'savers-credit':
      return <SaversCreditBlock {...props} />;
    case 'aca-months':
      return <AcaMonthsBlock {...props} />;
    default:
      return null;
  }
}
