// The "Tax Computation" section: every line of the computed return with its explanation.
import { useCallback, useEffect, useRef, useState } from 'react';
import { eventBus, RECORD_ADDED } from '../frame/eventBus';
import { computeReturn, lineAmount, type LineItem } from './returnComputation';

type State = { kind: 'working' } | { kind: 'done'; items: LineItem[] } | { kind: 'failed'; error: string };

export function TaxComputationSection() {
  const [state, setState] = useState<State>({ kind: 'working' });
  // Only the answer to the latest request is shown; none after the section is left.
  const latest = useRef(0);

  const recompute = useCallback(() => {
    const request = ++latest.current;
    setState({ kind: 'working' });
    computeReturn().then(
      (answer) => request === latest.current && setState({ kind: 'done', items: answer?.federal?.lineItems ?? [] }),
      (error: unknown) => request === latest.current && setState({ kind: 'failed', error: String(error) }),
    );
  }, []);

  useEffect(() => {
    recompute();
    const stop = eventBus.on(RECORD_ADDED, recompute);
    return () => {
      latest.current = -1;
      stop();
    };
  }, [recompute]);

  return (
    <div className="tax-computation">
      <div className="section-toolbar">
        <h3>Form 1040 — Line-by-Line</h3>
        <button type="button" onClick={recompute} disabled={state.kind === 'working'}>
          Recompute
        </button>
      </div>
      {state.kind === 'working' && <p role="status">Computing tax return...</p>}
      {state.kind === 'failed' && <p role="alert">Error: {state.error}</p>}
      {state.kind === 'done' && state.items.length === 0 && (
        <p>No income data entered yet. Go to the Income section to add your W-2s and other income.</p>
      )}
      {state.kind === 'done' && state.items.length > 0 && (
        <table className="line-items">
          <tbody>
            {state.items.map((item, index) => (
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
