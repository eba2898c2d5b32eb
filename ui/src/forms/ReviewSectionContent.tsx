// The editable content of one review section; until its screen is built the section shows only
// its title and description above this note.
import type { ReviewSection } from '../frame/reviewSections';

export function ReviewSectionContent({ section }: { section: ReviewSection }) {
  return (
    <div className="section-content placeholder">
      <p>The {section.title.toLowerCase()} entries will appear here.</p>
    </div>
  );
}
