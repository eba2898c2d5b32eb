// The "Tax Computation" section: every line of the computed return with its explanation.
import { lineAmount } from './returnComputation';
import { useReturnComputation } from './useReturnComputation';

export function TaxComputationSection() {
  const { working, answer, error, recompute } = useReturnComputation();
  const items = answer?.federal?.lineItems ?? [];
  const state = working || (!answer && !error) ? 'working' : error ? 'failed' : 'done';

  return (
    <div className="tax-computation">
      <div className="section-toolbar">
        <h3>Form 1040 — Line-by-Line</h3>
        <button type="button" onClick={recompute} disabled={working}>
          Recompute
        </button>
      </div>
      {state === 'working' && <p role="status">Computing tax return...</p>}
      {state === 'failed' && <p role="alert">Error: {error}</p>}
      {state === 'done' && items.length === 0 && (
        <p>No income data entered yet. Go to the Income section to add your W-2s and other income.</p>
      )}
      {state === 'done' && items.length > 0 && (
        <table className="line-items">
          <tbody>
            {items.map((item, index) => (
              <tr key={`${item.line}-${index}`}>
                <th scope="row">
                  Line {item.line}: {item.description}
                </th>
                <td>{lineAmount(item.value)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
