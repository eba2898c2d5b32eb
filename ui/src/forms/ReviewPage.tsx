// The return review page, shown by the pages "ai-guided" and "review" (each its own instance
// with its own view and section while mounted). It starts in the guided view; the expert view
// walks the sections one by one.
import { useEffect, useState } from 'react';
import { invoke } from '../bridge';
import { DATA_SAVED, eventBus, EXPORT_OPEN } from '../frame/eventBus';
import { AiTaxAdvisor } from '../assistant/AiTaxAdvisor';
import { ReviewSectionContent } from './ReviewSectionContent';
import { TaxSummaryCard } from './TaxSummaryCard';
import { REVIEW_SECTIONS, sectionForAdvisorTopic, sectionIndex } from './reviewSections';

export interface SectionRequest {
  section: string;
  // A field of the section to bring into view and focus.
  field?: string;
  // Changes with every request, so asking again for the same section is seen.
  sequence: number;
}

interface ReviewPageProps {
  request?: SectionRequest | null;
}

type View = { kind: 'guided' } | { kind: 'expert'; index: number; field?: string; sequence?: number };

// Which sections have their required data, asked again after every saved document.
function useReviewProgress(): Record<string, boolean> {
  const [progress, setProgress] = useState<Record<string, boolean>>({});
  useEffect(() => {
    let live = true;
    const refresh = () =>
      invoke('review_progress').then(
        (answer) => live && setProgress(answer),
        () => undefined,
      );
    void refresh();
    const stop = eventBus.on(DATA_SAVED, refresh);
    return () => {
      live = false;
      stop();
    };
  }, []);
  return progress;
}

// Brings a field of the shown section into view and focuses it, once the section has drawn it.
function useFocusField(view: View) {
  const field = view.kind === 'expert' ? view.field : undefined;
  const sequence = view.kind === 'expert' ? view.sequence : undefined;
  useEffect(() => {
    if (!field) return;
    let tries = 0;
    const timer = window.setInterval(() => {
      const holder = document.querySelector(`.review-section [data-field="${CSS.escape(field)}"]`);
      const target =
        holder?.querySelector<HTMLElement>('input, select, textarea, button') ?? (holder as HTMLElement | null);
      if (target || ++tries > 40) window.clearInterval(timer);
      if (!target) return;
      holder?.scrollIntoView({ block: 'center' });
      holder?.classList.add('highlight');
      target.focus();
    }, 50);
    return () => window.clearInterval(timer);
  }, [field, sequence]);
}

export function ReviewPage({ request }: ReviewPageProps) {
  const [view, setView] = useState<View>({ kind: 'guided' });
  const progress = useReviewProgress();
  useFocusField(view);

  useEffect(() => {
    if (!request) return;
    const index = sectionIndex(request.section);
    if (index >= 0) setView({ kind: 'expert', index, field: request.field, sequence: request.sequence });
  }, [request]);

  const openField = (section: string, field?: string) => {
    const index = sectionIndex(section);
    if (index >= 0) setView({ kind: 'expert', index, field, sequence: Date.now() });
  };

  const openSection = (id: string) => {
    const index = sectionIndex(sectionForAdvisorTopic(id));
    setView({ kind: 'expert', index: index >= 0 ? index : 0 });
  };

  if (view.kind === 'guided') {
    return (
      <div className="review-page guided">
        <div className="review-toolbar">
          <button type="button" onClick={() => setView({ kind: 'expert', index: 0 })}>
            Switch to Expert Mode
          </button>
        </div>
        <AiTaxAdvisor onOpenSection={openSection} />
      </div>
    );
  }

  const current = REVIEW_SECTIONS[view.index];
  const last = REVIEW_SECTIONS.length - 1;
  const go = (index: number) => setView({ kind: 'expert', index });
  return (
    <div className="review-page expert">
      <header className="review-header">
        <h1>Tax Return Review</h1>
        <button type="button" onClick={() => setView({ kind: 'guided' })}>
          AI-Guided
        </button>
      </header>
      <div className="review-body">
        <nav className="review-sections" aria-label="Review sections">
          <ol>
            {REVIEW_SECTIONS.map((section, index) => (
              <li key={section.id}>
                <button
                  type="button"
                  aria-current={index === view.index ? 'step' : undefined}
                  className={`${index === view.index ? 'current' : ''}${progress[section.id] ? ' done' : ''}`}
                  onClick={() => go(index)}
                >
                  <span className="section-mark" aria-hidden="true">
                    {progress[section.id] ? '✓' : section.icon}
                  </span>
                  {section.title}
                  {progress[section.id] && <span className="visually-hidden"> (complete)</span>}
                </button>
              </li>
            ))}
          </ol>
          <TaxSummaryCard />
        </nav>
        <section className="review-section" aria-labelledby={`section-${current.id}`} data-section={current.id}>
          <header>
            <span className="section-icon" aria-hidden="true">
              {current.icon}
            </span>
            <h2 id={`section-${current.id}`}>{current.title}</h2>
            <p>{current.description}</p>
          </header>
          <ReviewSectionContent key={current.id} section={current} onOpenField={openField} />
          <footer className="section-buttons">
            <button type="button" disabled={view.index === 0} onClick={() => go(view.index - 1)}>
              ← Previous
            </button>
            <button
              type="button"
              className="primary"
              onClick={() => (view.index === last ? eventBus.emit(EXPORT_OPEN) : go(view.index + 1))}
            >
              {view.index === last ? 'Export Return' : 'Next →'}
            </button>
          </footer>
        </section>
      </div>
    </div>
  );
}
