// The live tax summary beside the review sections: the federal return of the workspace,
// recomputed whenever a document is saved. A failed computation is logged and leaves the
// previous figures.
import { wholeDollars } from './returnComputation';
import { useReturnComputation } from './useReturnComputation';

export function TaxSummaryCard() {
  const { answer } = useReturnComputation();
  const figures = answer?.federal ?? null;
  const filingStatus = answer?.filingStatus ?? null;

  const deductions =
    figures?.agi !== undefined && figures.taxableIncome !== undefined ? figures.agi - figures.taxableIncome : undefined;
  const refund = (figures?.refundOrOwed ?? 0) >= 0;
  const rows: [string, string][] = [
    ['Filing Status', filingStatus ? filingStatus.toUpperCase() : '—'],
    ['Total Income', wholeDollars(figures?.agi)],
    ['Deductions', deductions === undefined ? '—' : `-${wholeDollars(deductions)}`],
    ['Taxable Income', wholeDollars(figures?.taxableIncome)],
    ['Total Tax', wholeDollars(figures?.totalTax)],
    ['Total Payments', wholeDollars(figures?.totalPayments)],
    [refund ? 'Refund' : 'Amount Owed', wholeDollars(figures?.refundOrOwed)],
  ];
  return (
    <div className="tax-summary-card" aria-label="Tax summary">
      <h3>Tax Summary</h3>
      <dl>
        {rows.map(([label, value]) => (
          <div key={label} className="summary-row">
            <dt>{label}</dt>
            <dd data-testid={`summary-${label.toLowerCase().replace(/ /g, '-')}`}>{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
