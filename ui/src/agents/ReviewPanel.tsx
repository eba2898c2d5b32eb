// The review panel of "Review & Export": runs the review agents on the computed return when it
// opens, shows the summary figures, the audit-risk score with its factors and the findings as
// cards grouped by agent; a finding that names a field leads to the section that edits it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../bridge';
import { eventBus, EXPORT_OPEN } from '../frame/eventBus';
import { groupByAgent, placeOfField, reviewDollars, type Finding, type ReviewResult } from './review';

const SEVERITY_WORD: Record<string, string> = {
  critical: 'Critical',
  warning: 'Warning',
  suggestion: 'Suggestion',
  info: 'Info',
};

function FindingCard({
  finding,
  onOpenField,
}: {
  finding: Finding;
  onOpenField: (section: string, field?: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const place = placeOfField(finding.field);
  return (
    <article className={`finding-card severity-${finding.severity}`} data-code={finding.code}>
      <header>
        <span className={`badge badge-${finding.severity}`}>{SEVERITY_WORD[finding.severity] ?? finding.severity}</span>
        <h5>{finding.title}</h5>
        {finding.impact !== 0 && <span className="impact">{reviewDollars(finding.impact)}</span>}
        <span className="confidence" title="Confidence">
          {Math.round(finding.confidence * 100)}%
        </span>
      </header>
      <p>{finding.description}</p>
      <div className="finding-actions">
        <button type="button" className="link" aria-expanded={open} onClick={() => setOpen(!open)}>
          {open ? 'Hide details' : 'Show details'}
        </button>
        {place && (
          <button type="button" className="link" onClick={() => onOpenField(place.section, place.field)}>
            Go to the field
          </button>
        )}
      </div>
      {open && (
        <dl className="finding-details">
          <dt>Recommendation:</dt>
          <dd>{finding.recommendation}</dd>
          {finding.irsReference && (
            <>
              <dt>Reference:</dt>
              <dd>{finding.irsReference}</dd>
            </>
          )}
          <dt>Code:</dt>
          <dd>
            <code>{finding.code}</code>
          </dd>
        </dl>
      )}
    </article>
  );
}

export function ReviewPanel({ onOpenField }: { onOpenField: (section: string, field?: string) => void }) {
  const [result, setResult] = useState<ReviewResult | null>(null);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);

  const run = useCallback(() => {
    const request = ++latest.current;
    setRunning(true);
    invoke('run_review').then(
      (answer) => {
        if (request !== latest.current) return;
        setResult(answer);
        setError(null);
        setRunning(false);
      },
      (failure: unknown) => {
        if (request !== latest.current) return;
        setResult(null);
        setError(String(failure));
        setRunning(false);
      },
    );
  }, []);

  useEffect(() => {
    run();
    return () => {
      latest.current = -1;
    };
  }, [run]);

  const summary = result?.summary;
  return (
    <div className="review-panel">
      <p className="info-banner" role="note">
        Six AI agents review your return for accuracy, missed credits, missed deductions, audit risk, compliance, and
        tax-strategy opportunities.
      </p>
      {error && (
        <p className="error-banner" role="alert">
          Review failed: {error}
        </p>
      )}
      <div className="review-actions">
        <button type="button" className="primary" onClick={run} disabled={running}>
          {running ? 'Running review…' : result ? 'Re-run review' : 'Run review'}
        </button>
        <button type="button" onClick={() => eventBus.emit(EXPORT_OPEN)}>
          Export tax return PDF
        </button>
      </div>
      {running && <p role="status">Computing return and running 6 review agents…</p>}
      {!result && !running && !error && <p>No review yet. Click Run review to evaluate this return.</p>}
      {result?.unreadable && result.unreadable.length > 0 && (
        <div className="unreadable-documents" role="alert" aria-label="Left out of the review">
          <p>This review leaves out what could not be read:</p>
          <ul>
            {result.unreadable.map((entry) => (
              <li key={entry.message}>{entry.message}</li>
            ))}
          </ul>
        </div>
      )}
      {result && summary && (
        <>
          <section className="review-summary" aria-labelledby="review-summary-title">
            <h4 id="review-summary-title">Summary</h4>
            <dl className="summary-figures">
              <div className="figure critical">
                <dt>Critical</dt>
                <dd>{summary.criticalCount}</dd>
              </div>
              <div className="figure warning">
                <dt>Warnings</dt>
                <dd>{summary.warningCount}</dd>
              </div>
              <div className="figure suggestion">
                <dt>Suggestions</dt>
                <dd>{summary.suggestionCount}</dd>
              </div>
              <div className="figure">
                <dt>Est. refund impact</dt>
                <dd>{reviewDollars(summary.estimatedRefundImpact)}</dd>
              </div>
            </dl>
            <p data-testid="audit-risk">
              Audit risk score: {result.auditRisk.overall * 10}% · ran in {Math.round(result.timing.totalMs * 10) / 10}{' '}
              ms
            </p>
            <details className="risk-factors">
              <summary>What the audit-risk score is made of</summary>
              <table>
                <thead>
                  <tr>
                    <th scope="col">Factor</th>
                    <th scope="col">Score (1–10)</th>
                    <th scope="col">Weight</th>
                  </tr>
                </thead>
                <tbody>
                  {result.auditRisk.factors.map((factor) => (
                    <tr key={factor.name}>
                      <th scope="row">{factor.description}</th>
                      <td>{factor.score}</td>
                      <td>{Math.round(factor.weight * 100)}%</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </details>
          </section>
          {result.findings.length === 0 ? (
            <p className="success-banner" role="status">
              No issues found. Your return looks clean.
            </p>
          ) : (
            groupByAgent(result.findings).map((group) => (
              <section key={group.agent} className="finding-group" data-agent={group.agent}>
                <h4>
                  {group.heading} ({group.findings.length})
                </h4>
                {group.findings.map((finding) => (
                  <FindingCard key={finding.id ?? finding.code} finding={finding} onOpenField={onOpenField} />
                ))}
              </section>
            ))
          )}
        </>
      )}
    </div>
  );
}
