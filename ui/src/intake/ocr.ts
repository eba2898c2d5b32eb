// Whether optical character recognition can run here. The host's probe reports what it found
// (OcrStatus, snake-case keys); the screens use the capability derived from it. Recognition is
// available when the built-in engine (tesseract inside the application, with its English data)
// loads, or when python3 with the imaging library, pytesseract and tesseract are all there. A
// probe that cannot run at all counts as not available.
import { invoke, listen } from '../bridge';
import { appLog } from '../frame/appLog';

export const OCR_INSTALL_LOG = 'ocr-install-log';

export interface OcrStatus {
  python_path?: string | null;
  tesseract_path?: string | null;
  brew_path?: string | null;
  pil_ok?: boolean;
  pytesseract_ok?: boolean;
  tesseract_ok?: boolean;
  search_path?: string[];
  builtin_ok?: boolean;
  builtin_version?: string;
  platform?: string;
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
  // The python3 program itself was found (with or without the imaging library).
  pythonFound: boolean;
  builtIn: boolean;
  builtInVersion: string | null;
  platform: string;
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
    pythonFound: present(status.python_path),
    builtIn: status.builtin_ok === true,
    builtInVersion: present(status.builtin_version) ? status.builtin_version : null,
    platform: typeof status.platform === 'string' ? status.platform : 'macos',
  };
}

// The python route: python3 with the imaging library, pytesseract and tesseract.
export const pythonRouteReady = (capability: OcrCapability) =>
  capability.python && capability.pytesseract && capability.tesseract;
export const ocrReady = (capability: OcrCapability) => capability.builtIn || pythonRouteReady(capability);

const NOTHING_FOUND: OcrCapability = capabilityFrom({});
let cachedProbe: Promise<OcrCapability> | null = null;

// The host's probe, cached: a call returns the cached answer (perhaps still on its way) unless
// `force` asks again. A probe that cannot be asked at all counts as nothing found.
export function probeOcrCapability(force = false): Promise<OcrCapability> {
  if (cachedProbe && !force) return cachedProbe;
  cachedProbe = invoke('probe_ocr_capability').then(
    (status) => {
      const capability = capabilityFrom(status ?? {});
      appLog.info('ocr', 'probe result', capability);
      return capability;
    },
    (error: unknown) => {
      appLog.warn('ocr', 'probe failed', String(error));
      return NOTHING_FOUND;
    },
  );
  return cachedProbe;
}

export async function isOcrAvailable(): Promise<boolean> {
  return ocrReady(await probeOcrCapability());
}

// Runs the host's installer, handing each output line to `onLine`; true when it succeeded and
// a probe afterwards finds everything the python route needs. Without Homebrew it fails with
// "NO_BREW" before anything runs.
export async function installOcrSupport(onLine: (line: string) => void): Promise<boolean> {
  const before = await probeOcrCapability(true);
  if (!before.brewAvailable) throw new Error('NO_BREW');
  const stop = await listen(OCR_INSTALL_LOG, (payload) => onLine(String(payload)));
  let installed = false;
  try {
    await invoke('install_ocr_support');
    installed = true;
  } finally {
    stop();
  }
  cachedProbe = null;
  const after = await probeOcrCapability(true);
  const succeeded = installed && pythonRouteReady(after);
  appLog.info('ocr', 'install result', { succeeded });
  return succeeded;
}
