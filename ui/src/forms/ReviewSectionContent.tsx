// The content of one review section: the editing sections bound to their workspace documents,
// the computed Tax Computation and State Return, and Review & Export (the review panel and the
// packet preview).
import { ReviewPanel } from '../agents/ReviewPanel';
import { PacketPreviewColumn } from './PacketPreview';
import { EditingSection } from './review/EditingSection';
import { IncomeSection } from './review/IncomeSection';
import type { ReviewSection } from './reviewSections';
import { StateReturnSection } from './StateReturnSection';
import { TaxComputationSection } from './TaxComputationSection';

export function ReviewSectionContent({
  section,
  onOpenField,
}: {
  section: ReviewSection;
  onOpenField: (section: string, field?: string) => void;
}) {
  switch (section.id) {
    case 'income':
      return <IncomeSection />;
    case 'tax':
      return <TaxComputationSection />;
    case 'state':
      return <StateReturnSection />;
    case 'review':
      return (
        <div className="review-and-export">
          <ReviewPanel onOpenField={onOpenField} />
          <PacketPreviewColumn />
        </div>
      );
    default:
      return <EditingSection section={section.id} />;
  }
}
