// The editable content of one review section; until its screen is built the section shows its
// title and description.
import type { ReviewSection } from '../frame/reviewSections';

export function ReviewSectionContent({ section }: { section: ReviewSection }) {
  return (
    <div className="section-content placeholder">
      <p>
        {section.title}: {section.description}
      </p>
    </div>
  );
}
