// The "State Return" section: the South Carolina worksheet, or why no state return was
// computed (and that the state liability is unknown, never zero).
import { wholeDollars } from './returnComputation';
import { useReturnComputation } from './useReturnComputation';

function NotComputed({ stateCode, reason }: { stateCode: string; reason?: string }) {
  return (
    <div className="state-return">
      <h3>State return not computed</h3>
      <p>
        {reason
          ? reason
          : stateCode
            ? `Ombrel does not compute a state return for ${stateCode}. South Carolina is the only state it supports.`
            : 'No resident state is recorded, so no state return was computed. Set your state in Personal Information.'}
      </p>
      <p>
        Your state liability is <strong>unknown</strong>, not zero. You still have to file{' '}
        {stateCode ? `a ${stateCode} return` : 'a state return'} if that state requires one.
      </p>
    </div>
  );
}

export function StateReturnSection() {
  const { answer, error } = useReturnComputation();
  if (error && !answer) return <p role="alert">Error: {error}</p>;
  if (!answer) return <p role="status">Computing your state return...</p>;
  const stateReturn = answer.stateReturn ?? { state: 'UNSUPPORTED', stateCode: '' };
  const sc = stateReturn.state === 'SC' ? stateReturn.output : undefined;
  if (!sc) return <NotComputed stateCode={stateReturn.stateCode ?? ''} reason={stateReturn.reason} />;
  const refund = sc.scRefundOrOwed >= 0;
  const rows: [string, string][] = [
    ['SC taxable income', wholeDollars(sc.scTaxableIncome)],
    ['SC income tax', wholeDollars(sc.scTax)],
    ['Credits', sc.scCredits ? `-${wholeDollars(sc.scCredits)}` : wholeDollars(0)],
    ['Tax after credits', wholeDollars(sc.scTaxAfterCredits)],
    ['SC withholding (W-2 box 17)', wholeDollars(sc.scWithholding)],
    [refund ? 'SC refund' : 'SC amount owed', wholeDollars(sc.scRefundOrOwed)],
  ];
  return (
    <div className="state-return">
      <h3>South Carolina (SC1040)</h3>
      <table className="line-items">
        <tbody>
          {rows.map(([label, value]) => (
            <tr key={label}>
              <th scope="row">{label}</th>
              <td>{value}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="note">
        Worksheet only. These figures are computed from your federal return for your own reference and to hand to
        whoever files. This is not an SC1040 form facsimile and it is not filing-ready — South Carolina requires prior
        approval before software-produced forms may be filed.
      </p>
    </div>
  );
}
