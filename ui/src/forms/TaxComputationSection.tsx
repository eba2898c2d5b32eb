// The "Tax Computation" section: every line of the computed return with its explanation, in
// Form 1040's order, each supporting schedule's lines under the Form 1040 line they feed.
import { Fragment } from 'react';
import { lineAmount } from './returnComputation';
import { useReturnComputation } from './useReturnComputation';

export function TaxComputationSection() {
  const { working, answer, error, recompute } = useReturnComputation();
  const items = answer?.form1040Lines ?? [];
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
              <Fragment key={`${item.line}-${index}`}>
                <tr data-line={item.line}>
                  <th scope="row">
                    {item.description}
                    <span className="line-id">{item.where}</span>
                  </th>
                  <td>{lineAmount(item.value)}</td>
                </tr>
                {item.supporting.map((part, at) => (
                  <tr key={`${part.line}-${at}`} className="supporting" data-line={part.line}>
                    <th scope="row">
                      {part.description}
                      <span className="line-id">{part.where}</span>
                    </th>
                    <td>{lineAmount(part.value)}</td>
                  </tr>
                ))}
              </Fragment>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
