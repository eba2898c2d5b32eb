// The export dialog, opened by "Export", Cmd+Shift+E and "export:open". Generating the packet
// and the folders arrives with the export screens.
import type { ChecklistStats } from '../assistant/ChecklistView';
import { Modal } from '../frame/Modal';

export function ExportDialog({ open, stats, onClose }: { open: boolean; stats: ChecklistStats; onClose: () => void }) {
  if (!open) return null;
  return (
    <Modal title="Export" className="export-dialog" onClose={onClose}>
      <p>
        Checklist: {stats.checked} of {stats.total} documents ({stats.percent}%)
      </p>
      <p>Generating the return packet from here is not available in this version yet.</p>
    </Modal>
  );
}
