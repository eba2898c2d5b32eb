// The document checklist page. The checklist itself arrives with the assistant's checklist
// work; it will report its statistics and activated items to the shell.
import { PlaceholderPage } from '../frame/PlaceholderPage';

export interface ChecklistStats {
  total: number;
  checked: number;
  percent: number;
}

export interface ChecklistViewProps {
  onStats?: (stats: ChecklistStats) => void;
  onItemActivated?: (text: string) => void;
}

export function ChecklistView(_props: ChecklistViewProps) {
  return (
    <PlaceholderPage title="Checklist">
      Your personalized document checklist will appear here once it has been generated.
    </PlaceholderPage>
  );
}
