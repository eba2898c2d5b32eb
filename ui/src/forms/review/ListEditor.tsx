// A list of rows inside a document (transactions, W-2G slips, dependents, students...): each
// row a numbered card of fields with "Remove", "+ Add ..." appending a row with a fresh id,
// the empty text without rows and the sums below them.
import { wholeDollars } from '../returnComputation';
import { FieldGroups } from './FieldInput';
import { newRow, type FieldDefinition } from './fieldText';
import type { ListDefinition } from './sectionDefinition';

type Row = Record<string, unknown>;

function sum(rows: readonly Row[], field: string): number {
  return rows.reduce((total, row) => total + (typeof row[field] === 'number' ? (row[field] as number) : 0), 0);
}

function money(amount: number): string {
  const text = Math.abs(amount).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  return amount < 0 ? `($${text})` : `$${text}`;
}

export function ListEditor({
  list,
  rows,
  onRows,
  onField,
}: {
  list: ListDefinition;
  rows: readonly Row[];
  onRows: (rows: Row[]) => void;
  onField?: (row: Row, field: FieldDefinition, value: unknown) => Row;
}) {
  const setField = (index: number, field: FieldDefinition, value: unknown) => {
    const next = rows.map((row, at) => {
      if (at !== index) return row;
      const changed = { ...row };
      if (value === undefined) delete changed[field.name];
      else changed[field.name] = value;
      return onField ? onField(changed, field, value) : changed;
    });
    onRows(next);
  };
  const totals = list.totals ?? [];
  return (
    <div className="list-editor" data-list={list.key}>
      {list.heading && <h4>{list.heading}</h4>}
      {rows.length === 0 && <p className="empty">{list.emptyText}</p>}
      {rows.map((row, index) => {
        const id = typeof row.id === 'string' ? row.id : `${list.key}-${index}`;
        return (
          <div key={id} className="list-row" data-row={id}>
            <div className="list-row-header">
              <h5>
                {list.rowTitle} {index + 1}
              </h5>
              <button
                type="button"
                className="link danger"
                aria-label={`Remove ${list.rowTitle} ${index + 1}`}
                onClick={() => onRows(rows.filter((_, at) => at !== index))}
              >
                Remove
              </button>
            </div>
            <FieldGroups
              fields={list.fields}
              record={row}
              scope={`${list.key}-${index}`}
              onField={(field, value) => setField(index, field, value)}
            />
          </div>
        );
      })}
      <button type="button" onClick={() => onRows([...rows, newRow(list.fields)])}>
        {list.addLabel}
      </button>
      {rows.length > 0 && totals.length > 0 && (
        <p
          className={`list-totals${list.totalsStyle === 'inline' ? ' inline' : ''}`}
          data-testid={`totals-${list.key}`}
        >
          {totals.map((total, index) => {
            const value = sum(rows, total.field) - (total.minus ? sum(rows, total.minus) : 0);
            const shown = list.totalsStyle === 'inline' ? wholeOrCents(value) : money(value);
            return (
              <span key={total.label}>
                {index > 0 && list.totalsStyle === 'inline' && ' · '}
                {total.label}
                {total.label.endsWith(':') ? ' ' : ''}
                <strong>{shown}</strong>
              </span>
            );
          })}
        </p>
      )}
    </div>
  );
}

function wholeOrCents(amount: number): string {
  return Number.isInteger(amount) ? wholeDollars(amount) : money(amount);
}
