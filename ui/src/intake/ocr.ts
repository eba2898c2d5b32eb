// Whether optical character recognition can run here. The host's probe reports what it found
// (OcrStatus, snake-case keys); the screens use the capability derived from it. Recognition is
// available when python3 with the imaging library, pytesseract and tesseract are all there. A
// probe that cannot run at all counts as not available.
import { invoke } from '../bridge';

interface OcrStatus {
  python_path?: string | null;
  tesseract_path?: string | null;
  brew_path?: string | null;
  pil_ok?: boolean;
  pytesseract_ok?: boolean;
  tesseract_ok?: boolean;
  search_path?: string[];
}

export interface OcrCapability {
  python: boolean;
  pytesseract: boolean;
  tesseract: boolean;
  brewAvailable: boolean;
  pythonPath: string | null;
  tesseractPath: string | null;
  brewPath: string | null;
  searchPath: string[];
}

const present = (path: string | null | undefined): path is string => typeof path === 'string' && path !== '';

export function capabilityFrom(status: OcrStatus): OcrCapability {
  return {
    python: present(status.python_path) && status.pil_ok === true,
    pytesseract: status.pytesseract_ok === true,
    tesseract: status.tesseract_ok === true,
    brewAvailable: present(status.brew_path),
    pythonPath: present(status.python_path) ? status.python_path : null,
    tesseractPath: present(status.tesseract_path) ? status.tesseract_path : null,
    brewPath: present(status.brew_path) ? status.brew_path : null,
    searchPath: Array.isArray(status.search_path) ? status.search_path : [],
  };
}

export async function isOcrAvailable(): Promise<boolean> {
  try {
    const capability = capabilityFrom((await invoke<OcrStatus>('probe_ocr_capability')) ?? {});
    return capability.python && capability.pytesseract && capability.tesseract;
  } catch {
    return false;
  }
}
