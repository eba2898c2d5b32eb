// The AI Tax Advisor content of the review page's guided view. Its guided questions arrive
// with the tax-profile work; it may ask the page to open a section of the expert view.
import { PlaceholderPage } from '../frame/PlaceholderPage';

export function AiTaxAdvisor(_props: { onOpenSection: (topic: string) => void }) {
  return (
    <PlaceholderPage title="AI Tax Advisor">
      Guided questions about your return will appear here. Use Expert Mode to review each section now.
    </PlaceholderPage>
  );
}
