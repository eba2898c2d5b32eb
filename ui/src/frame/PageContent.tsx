// The current page's content. Each page is its own element (keyed by page), so leaving a page
// unmounts it and its state is gone; the two review pages are separate instances.
import { AgentTasksPage } from '../assistant/AgentTasksPage';
import { ChecklistView, type ChecklistStats } from '../assistant/ChecklistView';
import { VoicePage } from '../assistant/VoicePage';
import { throwIfPageShouldFail } from './failurePoint';
import type { PageId } from './pages';
import { ReviewPage, type SectionRequest } from '../forms/ReviewPage';
import { SettingsPage } from './SettingsPage';

interface PageContentProps {
  page: PageId;
  reviewRequest: SectionRequest | null;
  ocrAvailable: boolean | null;
  onStats: (stats: ChecklistStats) => void;
  onConfigureOcr: () => void;
}

export function PageContent({ page, reviewRequest, ocrAvailable, onStats, onConfigureOcr }: PageContentProps) {
  throwIfPageShouldFail(page);
  switch (page) {
    case 'checklist':
      return <ChecklistView onStats={onStats} />;
    case 'voice':
      return <VoicePage />;
    case 'agents':
      return <AgentTasksPage />;
    case 'ai-guided':
      return <ReviewPage key="ai-guided" />;
    case 'review':
      return <ReviewPage key="review" request={reviewRequest} />;
    case 'settings':
      return <SettingsPage ocrAvailable={ocrAvailable} onConfigureOcr={onConfigureOcr} />;
  }
}
