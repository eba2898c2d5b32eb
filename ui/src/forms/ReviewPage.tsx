// The return review page, shown by the pages "ai-guided" and "review" (each its own instance
// with its own view and section while mounted). It starts in the guided view; the expert view
// walks the sections one by one.
import { useEffect, useState } from 'react';
import { AiTaxAdvisor } from '../assistant/AiTaxAdvisor';
import { ReviewSectionContent } from './ReviewSectionContent';
import { TaxSummaryCard } from './TaxSummaryCard';
import { REVIEW_SECTIONS, sectionForAdvisorTopic, sectionIndex } from './reviewSections';

export interface SectionRequest {
  section: string;
  // Changes with every request, so asking again for the same section is seen.
  sequence: number;
}

interface ReviewPageProps {
  request?: SectionRequest | null;
}

type View = { kind: 'guided' } | { kind: 'expert'; index: number };

export function ReviewPage({ request }: ReviewPageProps) {
  const [view, setView] = useState<View>({ kind: 'guided' });

  useEffect(() => {
    if (!request) return;
    const index = sectionIndex(request.section);
    if (index >= 0) setView({ kind: 'expert', index });
  }, [request]);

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
                  className={index === view.index ? 'current' : index < view.index ? 'done' : ''}
                  onClick={() => go(index)}
                >
                  <span className="section-mark" aria-hidden="true">
                    {index < view.index ? '✓' : section.icon}
                  </span>
                  {section.title}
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
          <ReviewSectionContent section={current} />
          <footer className="section-buttons">
            <button type="button" disabled={view.index === 0} onClick={() => go(view.index - 1)}>
              ← Previous
            </button>
            <button
              type="button"
              className="primary"
              disabled={view.index === last}
              onClick={() => go(Math.min(view.index + 1, last))}
            >
              {view.index === last ? 'Export Return' : 'Next →'}
            </button>
          </footer>
        </section>
      </div>
    </div>
  );
}
