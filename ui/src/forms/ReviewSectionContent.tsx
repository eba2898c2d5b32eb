// The content of one review section. Sections whose screens are not built yet show only their
// title and description above a note.
import type { ReviewSection } from './reviewSections';
import { StateReturnSection } from './StateReturnSection';
import { TaxComputationSection } from './TaxComputationSection';

export function ReviewSectionContent({ section }: { section: ReviewSection }) {
  switch (section.id) {
    case 'tax':
      return <TaxComputationSection />;
    case 'state':
      return <StateReturnSection />;
    default:
      return (
        <div className="section-content placeholder">
          <p>The {section.title.toLowerCase()} entries will appear here.</p>
        </div>
      );
  }
}
