// The components a detail-panel view may hold, by type name. Props come from the model or
// from a screen, so each card reads them defensively and shows what it can.
import type { ReactNode } from 'react';
import { eventBus, NAVIGATE_TO } from '../frame/eventBus';
import { FormCard } from './FormCard';
import { isRecord, records, text } from './viewDescription';
import { useRepeatsViewTitle } from './viewTitle';

type Props = Record<string, unknown>;

// Amounts as money, other values as text.
function shown(value: unknown): string {
  if (typeof value === 'number') return value.toLocaleString('en-US', { style: 'currency', currency: 'USD' });
  return text(value);
}

function Card({ title, className, children }: { title?: string; className?: string; children: ReactNode }) {
  const repeated = useRepeatsViewTitle(title ?? '');
  return (
    <section className={`view-card ${className ?? ''}`} aria-label={title || undefined}>
      {title && !repeated && <h3>{title}</h3>}
      {children}
    </section>
  );
}

// {title, items: [{label, value}]} or {title, values: {label: value}}
function SummaryCard({ props }: { props: Props }) {
  const rows = records(props.items).map((row) => [text(row.label), row.value] as const);
  if (isRecord(props.values)) rows.push(...Object.entries(props.values));
  return (
    <Card title={text(props.title) || 'Summary'} className="summary-view">
      {text(props.description) && <p className="muted">{text(props.description)}</p>}
      <dl className="view-rows">
        {rows.map(([label, value], index) => (
          <div key={`${label}-${index}`}>
            <dt>{label}</dt>
            <dd>{shown(value)}</dd>
          </div>
        ))}
      </dl>
    </Card>
  );
}

// {title, message, severity: info | warning | error | success}
export function AlertCard({ props }: { props: Props }) {
  const severity = ['warning', 'error', 'success'].includes(text(props.severity)) ? text(props.severity) : 'info';
  return (
    <div className={`view-alert ${severity}`} role={severity === 'error' ? 'alert' : 'status'}>
      {text(props.title) && <strong>{text(props.title)}</strong>}
      <span>{text(props.message)}</span>
    </div>
  );
}

function ExplanationCard({ props }: { props: Props }) {
  return (
    <Card title={text(props.title)} className="explanation-view">
      <p className="view-body">{text(props.body)}</p>
    </Card>
  );
}

// {title, value, max} or {title, percent}
function ProgressCard({ props }: { props: Props }) {
  const max = typeof props.max === 'number' && props.max > 0 ? props.max : 100;
  const value = typeof props.percent === 'number' ? props.percent : typeof props.value === 'number' ? props.value : 0;
  const percent = Math.round((Math.min(Math.max(value, 0), max) / max) * 100);
  return (
    <Card title={text(props.title) || 'Progress'}>
      <progress value={percent} max={100} aria-label={text(props.title) || 'Progress'} />
      <span className="muted"> {percent}%</span>
    </Card>
  );
}

// {title, lines: [{line, label | description, value}], total: {label, value}}
function CalculationPreview({ props }: { props: Props }) {
  const total = isRecord(props.total) ? props.total : null;
  return (
    <Card title={text(props.title) || 'Calculation'}>
      <table className="view-table">
        <tbody>
          {records(props.lines).map((line, index) => (
            <tr key={index}>
              <td className="muted">{text(line.line)}</td>
              <td>{text(line.label) || text(line.description)}</td>
              <td className="amount">{shown(line.value)}</td>
            </tr>
          ))}
        </tbody>
        {total && (
          <tfoot>
            <tr>
              <td />
              <th scope="row">{text(total.label) || 'Total'}</th>
              <td className="amount">{shown(total.value)}</td>
            </tr>
          </tfoot>
        )}
      </table>
    </Card>
  );
}

// {title, columns: [..], rows: [[..], ..] or [{column: value}, ..]}
function ComparisonTable({ props }: { props: Props }) {
  const columns = Array.isArray(props.columns) ? props.columns.map(text) : [];
  const rows = Array.isArray(props.rows) ? props.rows : [];
  const cells = (row: unknown) =>
    Array.isArray(row) ? row : isRecord(row) ? columns.map((column) => row[column]) : [row];
  return (
    <Card title={text(props.title) || 'Comparison'}>
      <table className="view-table">
        {columns.length > 0 && (
          <thead>
            <tr>
              {columns.map((column) => (
                <th key={column} scope="col">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
        )}
        <tbody>
          {rows.map((row, index) => (
            <tr key={index}>
              {cells(row).map((cell, column) => (
                <td key={column} className={typeof cell === 'number' ? 'amount' : undefined}>
                  {shown(cell)}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </Card>
  );
}

// {title, findings | items: [{severity, title, description | recommendation}]}
function ReviewCard({ props }: { props: Props }) {
  const findings = records(props.findings).length ? records(props.findings) : records(props.items);
  return (
    <Card title={text(props.title) || 'Review'}>
      <ul className="view-findings">
        {findings.map((finding, index) => (
          <li key={index}>
            {text(finding.severity) && (
              <span className={`badge ${text(finding.severity)}`}>{text(finding.severity)}</span>
            )}
            <strong>{text(finding.title)}</strong> {text(finding.description) || text(finding.recommendation)}
          </li>
        ))}
      </ul>
    </Card>
  );
}

// {title, description}: points the user to where documents are imported.
function DocumentImportCard({ props }: { props: Props }) {
  return (
    <Card title={text(props.title) || 'Import a document'}>
      {text(props.description) && <p>{text(props.description)}</p>}
      <button type="button" onClick={() => eventBus.emit(NAVIGATE_TO, 'settings')}>
        Open Import a document
      </button>
    </Card>
  );
}

// {title, text | content}
function DocumentViewer({ props }: { props: Props }) {
  return (
    <Card title={text(props.title) || 'Document'}>
      <pre className="view-document">{text(props.text) || text(props.content)}</pre>
    </Card>
  );
}

export const viewComponents: Record<string, (input: { props: Props }) => ReactNode> = {
  FormCard: ({ props }) => <FormCard props={props} />,
  DocumentImportCard,
  SummaryCard,
  ReviewCard,
  ExplanationCard,
  AlertCard,
  ProgressCard,
  CalculationPreview,
  ComparisonTable,
  DocumentViewer,
};
