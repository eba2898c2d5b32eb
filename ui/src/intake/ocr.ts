// Whether optical character recognition can run here: Python, pytesseract and tesseract all
// present. A probe that cannot run at all counts as not available.
import { invoke } from '../bridge';

interface OcrCapability {
  python?: boolean;
  pytesseract?: boolean;
  tesseract?: boolean;
}

export async function isOcrAvailable(force = false): Promise<boolean> {
  try {
    const capability = await invoke<OcrCapability>('probe_ocr_capability', force ? { force: 'true' } : {});
    return capability?.python === true && capability.pytesseract === true && capability.tesseract === true;
  } catch {
    return false;
  }
}
