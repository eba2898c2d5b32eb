// The OCR support dialog (install Python and Tesseract for scanned documents). Installing
// arrives with the document-intake screens; closing lets the caller ask again whether OCR works.
import { Modal } from '../frame/Modal';

export function OcrDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  if (!open) return null;
  return (
    <Modal title="OCR support" className="ocr-dialog" onClose={onClose}>
      <p>Reading scanned documents needs Python and Tesseract on this computer.</p>
      <p>Installing them from here is not available in this version yet.</p>
    </Modal>
  );
}
