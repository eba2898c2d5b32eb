// The AI Tax Advisor: the guided view of the review page. It shows what the core made of the
// workspace (the profile's documents, open questions and likely forms), takes answers, and
// follows every saved document. It may ask the review page to open one of its sections.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { Json } from '../bridge';
import { appLog } from '../frame/appLog';
import { DATA_SAVED, eventBus, NAVIGATE_TO } from '../frame/eventBus';
import {
  answerAdvisorQuestion,
  dollars,
  fieldLabel,
  loadAdvisorView,
  type AdvisorQuestion,
  type AdvisorUncertainField,
  type AdvisorView,
} from './taxAdvisor';
import './AiTaxAdvisor.css';

const STEPS = ['Upload', 'Questions', 'Review', 'Complete'] as const;
const REVIEW_STEP = 2;

interface AiTaxAdvisorProps {
  onOpenSection: (topic: string) => void;
}

export function AiTaxAdvisor({ onOpenSection }: AiTaxAdvisorProps) {
  const [view, setView] = useState<AdvisorView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [step, setStep] = useState(1);
  const latest = useRef(0);

  // Only the answer to the latest request is shown: saves and answers can overlap.
  const show = useCallback((request: Promise<AdvisorView>) => {
    const id = ++latest.current;
    request.then(
      (next) => {
        if (id !== latest.current) return;
        setView(next);
        setError(null);
      },
      (failure: unknown) => {
        appLog.error('AiTaxAdvisor', 'Error:', String(failure));
        if (id === latest.current) setError(String(failure));
      },
    );
  }, []);

  useEffect(() => {
    show(loadAdvisorView());
    return eventBus.on(DATA_SAVED, () => show(loadAdvisorView()));
  }, [show]);

  const answer = (questionId: string, value: Json) => show(answerAdvisorQuestion(questionId, value));

  const goToStep = (next: number) => {
    setStep(next);
    if (next === REVIEW_STEP) onOpenSection('review');
  };

  if (!view) {
    return (
      <div className="tax-advisor" aria-busy={!error}>
        {error ? <p role="alert">{error}</p> : <p className="advisor-muted">Reading your documents…</p>}
      </div>
    );
  }

  const cards = view.questions.length + view.uncertainFields.length;
  return (
    <div className="tax-advisor">
      <header className="advisor-header">
        <div>
          <h1>{cards > 0 ? `${cards} item(s) need your attention` : 'All done!'}</h1>
          <p>Review what AI found and answer any remaining questions</p>
        </div>
        <button type="button" className="advisor-ask" onClick={() => eventBus.emit(NAVIGATE_TO, 'voice')}>
          Ask Zeru
        </button>
      </header>
      {error && (
        <p className="advisor-error" role="alert">
          {error}
        </p>
      )}

      <div className="advisor-body">
        <div className="advisor-main">
          <section aria-label="Questions">
            {view.questions.map((question) => (
              <QuestionCard key={question.id} question={question} onAnswer={(value) => answer(question.id, value)} />
            ))}
            {view.uncertainFields.map((field) => (
              <UncertainCard key={field.field} field={field} onAnswer={(value) => answer(field.field, value)} />
            ))}
            {cards === 0 && (
              <div className="advisor-card advisor-done">
                <span className="advisor-check" aria-hidden="true">
                  ✓
                </span>
                <h2>All items reviewed</h2>
                <p>Proceed to Review to see your complete return</p>
                <button type="button" className="primary" onClick={() => onOpenSection('review')}>
                  Go to Review
                </button>
              </div>
            )}
          </section>

          <section className="advisor-documents" aria-labelledby="advisor-documents">
            <h2 id="advisor-documents">Uploaded Documents</h2>
            {view.documents.length === 0 && <p className="advisor-muted">No income documents yet.</p>}
            {view.documents.map((document, index) => (
              <article
                key={index}
                className="advisor-card advisor-document"
                aria-label={`${document.type} from ${document.issuer}`}
              >
                <header>
                  <strong>{document.type}</strong>
                  <span className="advisor-badge done">Processed</span>
                </header>
                <p className="advisor-issuer">{document.issuer}</p>
                <p className="advisor-muted">
                  {document.source} · {document.type}
                </p>
                <dl>
                  {document.fields.map((field) => (
                    <div key={field.name} className="advisor-field">
                      <dt>{fieldLabel(field.name)}</dt>
                      <dd>
                        {dollars(field.value)}
                        <span
                          className={`advisor-dot ${confidenceClass(document.confidence)}`}
                          title={document.confidenceLabel}
                          aria-label={document.confidenceLabel}
                        />
                      </dd>
                    </div>
                  ))}
                </dl>
                <button type="button" onClick={() => onOpenSection('income')}>
                  View Source
                </button>
              </article>
            ))}
          </section>
        </div>

        <aside className="advisor-status" aria-labelledby="advisor-status">
          <h2 id="advisor-status">Completion Status</h2>
          <div className="advisor-progress">
            <div
              role="progressbar"
              aria-label="Profile completion"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={view.completionPercentage}
            >
              <span style={{ width: `${view.completionPercentage}%` }} />
            </div>
            <strong data-testid="advisor-completion">{view.completionPercentage}%</strong>
          </div>
          <ul className="advisor-sections">
            {view.sections.map((section) => (
              <li key={section.id}>
                <button type="button" onClick={() => onOpenSection(section.id)}>
                  <span aria-hidden="true">{section.complete ? '✓' : '○'}</span>
                  {section.title}
                  <span className="advisor-muted">{Math.round(section.confidence * 100)}%</span>
                </button>
              </li>
            ))}
          </ul>
          <p data-testid="advisor-documents-count">
            Documents: {view.documentsUploaded} of {view.documentsExpected}
          </p>
          <h3>Forms</h3>
          <ul className="advisor-forms" aria-label="Forms">
            {view.forms.map((form) => (
              <li key={form.id} className={form.status} data-form={form.id}>
                <span className="advisor-form-id">{form.id}</span>
                <span className="advisor-form-title">{form.title}</span>
                <span className={`advisor-badge ${form.status}`}>{form.status}</span>
              </li>
            ))}
          </ul>
        </aside>
      </div>

      <nav className="advisor-steps" aria-label="Steps">
        <ol>
          {STEPS.map((name, index) => (
            <li key={name} aria-current={index === step ? 'step' : undefined} className={index < step ? 'done' : ''}>
              {name}
            </li>
          ))}
        </ol>
        <div className="advisor-step-buttons">
          <button type="button" disabled={step === 0} onClick={() => goToStep(step - 1)}>
            ← Previous
          </button>
          <span>
            Step {step + 1} of {STEPS.length}
          </span>
          <button
            type="button"
            className="primary"
            onClick={() => (step === STEPS.length - 1 ? onOpenSection('review') : goToStep(step + 1))}
          >
            {step === STEPS.length - 1 ? 'Complete' : 'Next →'}
          </button>
        </div>
      </nav>
    </div>
  );
}

function confidenceClass(confidence: number): string {
  if (confidence >= 0.9) return 'high';
  if (confidence >= 0.75) return 'medium';
  return 'low';
}

function QuestionCard({ question, onAnswer }: { question: AdvisorQuestion; onAnswer: (value: Json) => void }) {
  return (
    <article className="advisor-card" aria-label={question.text}>
      <span className="advisor-badge needed">Question needed</span>
      <h2>{question.text}</h2>
      <p className="advisor-muted">{question.context}</p>
      <div className="advisor-answers">
        {question.type === 'yes-no' && (
          <>
            <button type="button" onClick={() => onAnswer('yes')}>
              Yes
            </button>
            <button type="button" onClick={() => onAnswer('no')}>
              No
            </button>
          </>
        )}
        {question.type === 'choice' &&
          (question.options ?? []).map((option) => (
            <button key={option} type="button" onClick={() => onAnswer(option)}>
              {option}
            </button>
          ))}
        {question.type !== 'yes-no' && question.type !== 'choice' && (
          <AnswerField label={question.text} onAnswer={onAnswer} />
        )}
      </div>
    </article>
  );
}

function UncertainCard({ field, onAnswer }: { field: AdvisorUncertainField; onAnswer: (value: Json) => void }) {
  return (
    <article className="advisor-card" aria-label={field.suggestedQuestion}>
      <span className="advisor-badge needed">Question needed</span>
      <h2>{field.suggestedQuestion}</h2>
      <p className="advisor-muted">{field.reason}</p>
      <div className="advisor-answers">
        <AnswerField label={field.suggestedQuestion} onAnswer={onAnswer} />
      </div>
    </article>
  );
}

function AnswerField({ label, onAnswer }: { label: string; onAnswer: (value: Json) => void }) {
  const [text, setText] = useState('');
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || text.trim() === '') return;
    onAnswer(text.trim());
    setText('');
  };
  return (
    <input
      type="text"
      aria-label={label}
      placeholder="Type your answer..."
      value={text}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={onKeyDown}
    />
  );
}
