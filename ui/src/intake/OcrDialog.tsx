// The "OCR Support" dialog: what recognition needs, what this computer has, and the installer
// (Homebrew, then pip) with its output as it runs. Closing it lets the caller ask again
// whether recognition is available.
import { useEffect, useRef, useState } from 'react';
import { shell } from '../bridge';
import { copyText } from '../frame/hostDialogs';
import { Modal } from '../frame/Modal';
import { installOcrSupport, probeOcrCapability, type OcrCapability } from './ocr';

// Settings of this screen: how Homebrew itself is installed, and where it is described.
export const HOMEBREW_INSTALL_COMMAND =
  '/bin/bash -c "$(curl -fsSL https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh)"';
export const HOMEBREW_SITE = 'https://brew.sh';
// On Linux the python route comes from the distribution's own packages, and pytesseract from pip.
export const DISTRIBUTION_PACKAGES_COMMAND = 'sudo apt install python3-pil tesseract-ocr';
export const PYTESSERACT_COMMAND = 'python3 -m pip install --user pytesseract';

function CommandRow({ command }: { command: string }) {
  return (
    <div className="setting-row">
      <code className="setting-value">{command}</code>
      <button type="button" onClick={() => void copyText(command)} aria-label={`Copy ${command}`}>
        Copy
      </button>
    </div>
  );
}

type Outcome = 'installed' | 'incomplete' | null;

function StatusRow({ label, ok }: { label: string; ok: boolean }) {
  return (
    <li className={ok ? 'ok' : 'missing'}>
      <span aria-hidden="true">{ok ? '✓' : '✗'}</span> {label}
      <span className="visually-hidden">{ok ? ' found' : ' missing'}</span>
    </li>
  );
}

function OcrSupportContent() {
  const [capability, setCapability] = useState<OcrCapability | null>(null);
  const [probing, setProbing] = useState(true);
  const [installing, setInstalling] = useState(false);
  const [log, setLog] = useState('');
  const [outcome, setOutcome] = useState<Outcome>(null);
  const logBox = useRef<HTMLPreElement>(null);

  useEffect(() => {
    let live = true;
    void probeOcrCapability(true).then((answer) => {
      if (!live) return;
      setCapability(answer);
      setProbing(false);
    });
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (logBox.current) logBox.current.scrollTop = logBox.current.scrollHeight;
  }, [log]);

  const install = async () => {
    setInstalling(true);
    setOutcome(null);
    let succeeded = false;
    try {
      succeeded = await installOcrSupport((line) => setLog((text) => text + line));
    } catch (error) {
      setLog((text) => `${text}Error: ${String(error)}\n`);
    }
    setCapability(await probeOcrCapability());
    setOutcome(succeeded ? 'installed' : 'incomplete');
    setInstalling(false);
  };

  const brew = capability?.brewAvailable === true;
  const linux = capability?.platform === 'linux';
  const builtInLabel = `Built-in recognition (tesseract ${capability?.builtInVersion ?? 'engine'}): ${
    capability?.builtIn ? 'ready' : 'not available'
  }`;
  return (
    <>
      <p className="subtitle">Required to extract text from scanned PDFs.</p>
      {probing ? (
        <p role="status">Probing…</p>
      ) : (
        <ul className="ocr-status">
          <StatusRow label={builtInLabel} ok={capability?.builtIn === true} />
          <StatusRow label="Python 3" ok={linux ? capability?.pythonFound === true : capability?.python === true} />
          <StatusRow label="PIL / Pillow" ok={capability?.python === true} />
          <StatusRow label="pytesseract" ok={capability?.pytesseract === true} />
          <StatusRow label="Tesseract" ok={capability?.tesseract === true} />
          <StatusRow label="Homebrew" ok={brew} />
        </ul>
      )}
      {!probing && !brew && linux && (
        <div className="note highlight ocr-distribution">
          <p>
            {capability?.builtIn
              ? 'Scanned documents are read by the built-in recognition; nothing more is needed. '
              : ''}
            For the Python route, install your distribution&apos;s packages, then pytesseract with pip:
          </p>
          <CommandRow command={DISTRIBUTION_PACKAGES_COMMAND} />
          <CommandRow command={PYTESSERACT_COMMAND} />
        </div>
      )}
      {!probing && !brew && !linux && (
        <div className="note highlight">
          <p>Homebrew is required to install OCR dependencies.</p>
          <div className="setting-row">
            <code className="setting-value">{HOMEBREW_INSTALL_COMMAND}</code>
            <button type="button" onClick={() => void copyText(HOMEBREW_INSTALL_COMMAND)}>
              Copy
            </button>
          </div>
          <a
            href={HOMEBREW_SITE}
            onClick={(event) => {
              event.preventDefault();
              void shell.open(HOMEBREW_SITE).catch(() => undefined);
            }}
          >
            Install Homebrew first
          </a>
        </div>
      )}
      <p className="note">
        <strong>Network Installation Disclosure</strong>: installing downloads Python 3 and the Tesseract OCR engine
        through Homebrew, and the Python modules Pillow and pytesseract through pip, from their public package
        repositories. Your documents are not sent anywhere.
      </p>
      {log && (
        <pre className="install-log" ref={logBox} aria-label="Installation log">
          {log}
        </pre>
      )}
      {outcome === 'installed' && <p role="status">OCR support installed successfully.</p>}
      {outcome === 'incomplete' && <p role="alert">Some components are still missing — check the log above.</p>}
      <div className="modal-actions">
        <button
          type="button"
          className="primary"
          disabled={installing || probing || !brew}
          onClick={() => void install()}
        >
          {installing ? 'Installing…' : 'Install OCR support'}
        </button>
      </div>
    </>
  );
}

export function OcrDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  if (!open) return null;
  // Mounted afresh on every opening: the earlier log and outcome are gone and the probe runs again.
  return (
    <Modal title="OCR Support" className="ocr-dialog" onClose={onClose}>
      <OcrSupportContent />
    </Modal>
  );
}
