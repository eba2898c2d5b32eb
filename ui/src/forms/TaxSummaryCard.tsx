// The live tax summary beside the review sections: the federal return of the workspace,
// recomputed whenever a document is saved. A failed computation is logged and leaves the
// previous figures.
import { useEffect, useState } from 'react';
import { appLog } from '../frame/appLog';
import { DATA_SAVED, eventBus } from '../frame/eventBus';
import { computeReturn, wholeDollars, type FederalReturn } from './returnComputation';

export function TaxSummaryCard() {
  const [figures, setFigures] = useState<FederalReturn | null>(null);
  const [filingStatus, setFilingStatus] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    // Saves can come in quick succession: only the answer to the latest request is shown.
    let latest = 0;
    const recompute = () => {
      const request = ++latest;
      computeReturn().then(
        (answer) => {
          if (!live || request !== latest || !answer?.federal) return;
          setFigures(answer.federal);
          setFilingStatus(answer.filingStatus ?? null);
        },
        (error: unknown) => appLog.error('useTaxComputation', 'Error:', String(error)),
      );
    };
    recompute();
    const stop = eventBus.on(DATA_SAVED, recompute);
    return () => {
      live = false;
      stop();
    };
  }, []);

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
