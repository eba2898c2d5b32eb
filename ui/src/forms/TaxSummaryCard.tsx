// The live tax summary beside the review sections: the federal return of the workspace,
// recomputed whenever a document is saved, and a chart of where the tax comes from. A failed
// computation is logged and leaves the previous figures.
import { useEffect } from 'react';
import { appLog } from '../frame/appLog';
import { lineValue, wholeDollars } from './returnComputation';
import { TaxFlowChart } from './TaxFlowChart';
import { useReturnComputation } from './useReturnComputation';

export function TaxSummaryCard() {
  const { answer, error } = useReturnComputation();
  const figures = answer?.federal ?? null;
  const filingStatus = answer?.filingStatus ?? null;
  const unreadable = answer?.unreadable ?? [];

  useEffect(() => {
    if (error) appLog.error('useTaxComputation', 'Error:', error);
  }, [error]);

  const deductions =
    figures?.agi !== undefined && figures.taxableIncome !== undefined ? figures.agi - figures.taxableIncome : undefined;
  const refund = (figures?.refundOrOwed ?? 0) >= 0;
  const rows: [string, string, string][] = [
    ['filing-status', 'Filing Status', filingStatus ? filingStatus.toUpperCase() : '—'],
    ['total-income', 'Total income (line 9)', wholeDollars(lineValue(figures, '9'))],
    ['adjusted-gross-income', 'Adjusted gross income (line 11)', wholeDollars(figures?.agi)],
    ['deductions', 'Deductions', deductions === undefined ? '—' : `-${wholeDollars(deductions)}`],
    ['taxable-income', 'Taxable Income', wholeDollars(figures?.taxableIncome)],
    ['total-tax', 'Total Tax', wholeDollars(figures?.totalTax)],
    ['total-payments', 'Total Payments', wholeDollars(figures?.totalPayments)],
    [refund ? 'refund' : 'amount-owed', refund ? 'Refund' : 'Amount Owed', wholeDollars(figures?.refundOrOwed)],
  ];
  return (
    <div className="tax-summary-card" aria-label="Tax summary">
      <h3>Tax Summary</h3>
      {unreadable.length > 0 && (
        <div className="unreadable-documents" role="alert">
          <p>These figures leave out what could not be read:</p>
          <ul>
            {unreadable.map((entry) => (
              <li key={entry.message}>{entry.message}</li>
            ))}
          </ul>
        </div>
      )}
      <dl>
        {rows.map(([id, label, value]) => (
          <div key={id} className={`summary-row${id === 'refund' || id === 'amount-owed' ? ' outcome' : ''}`}>
            <dt>{label}</dt>
            <dd data-testid={`summary-${id}`}>{value}</dd>
          </div>
        ))}
      </dl>
      {figures && <TaxFlowChart federal={figures} />}
    </div>
  );
}
