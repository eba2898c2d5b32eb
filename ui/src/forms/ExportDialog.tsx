// The export dialog, opened by "Export", Cmd+Shift+E and "export:open": writes the return out
// of the workspace into a folder the user picks, either the documents and data for a tax
// professional or the generated return with its filled IRS forms. Closing resets it.
import { useEffect, useState } from 'react';
import { invoke } from '../bridge';
import type { ChecklistStats } from '../assistant/ChecklistView';
import { pickFolder } from '../frame/hostDialogs';
import { Modal } from '../frame/Modal';
import { ShowFolderButton } from '../frame/ShowFolderButton';

type Mode = 'tax-pro' | 'full-service';

export interface ReturnResult {
  exportDir: string;
  files: string[];
  validationErrors: number;
  validationWarnings: number;
  isRefund: boolean;
  refundOrOwed: number;
}

type Done = { mode: 'tax-pro'; files: string[]; folder: string } | { mode: 'full-service'; result: ReturnResult };

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`;

function dollars(amount: number): string {
  return Math.abs(amount).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
}

function validationSummary(result: ReturnResult): string {
  if (result.validationErrors > 0) return plural(result.validationErrors, 'error');
  if (result.validationWarnings > 0) return plural(result.validationWarnings, 'warning');
  return 'No issues';
}

// The folder an export wrote: the Return folder itself, or the Export folder below the chosen
// location (the first written path names it).
function writtenFolder(done: Done): string {
  if (done.mode === 'full-service') return done.result.exportDir;
  const first = done.files.find((file) => file.startsWith('/'));
  const match = first?.match(/^(.*\/Ombrel-\d{4}-Export)\//);
  return match ? match[1] : done.folder;
}

function ExportDone({ done }: { done: Done }) {
  if (done.mode === 'tax-pro') {
    return (
      <div role="status">
        <h3>Export complete!</h3>
        <p>
          {done.files.length} files saved to {done.folder}
        </p>
        <ShowFolderButton path={writtenFolder(done)} warning="opening the export folder failed:" label="Open folder" />
      </div>
    );
  }
  const { result } = done;
  return (
    <div role="status">
      <h3>Tax return generated!</h3>
      <p>
        {result.files.length} files saved to {result.exportDir}
      </p>
      <ShowFolderButton path={result.exportDir} warning="opening the export folder failed:" label="Open folder" />
      <div className="export-tiles">
        <div className="tile">
          <span className="tile-label">Result</span>
          <span>
            {result.isRefund ? 'Refund: $' : 'Owed: $'}
            {dollars(result.refundOrOwed)}
          </span>
        </div>
        <div className="tile">
          <span className="tile-label">Validation</span>
          <span>{validationSummary(result)}</span>
        </div>
      </div>
      {result.validationErrors > 0 && <p>Review errors in summary.md before filing.</p>}
    </div>
  );
}

// The checklist's progress as the file holds it now, whether or not the Checklist page was
// opened in this run; the figures the page reported until the host answers.
function useChecklistStats(reported: ChecklistStats): ChecklistStats {
  const [stats, setStats] = useState<ChecklistStats | null>(null);
  useEffect(() => {
    let live = true;
    invoke('checklist_stats').then(
      (current) => live && setStats(current),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  return stats ?? reported;
}

function ExportForm({ stats: reported, onClose }: { stats: ChecklistStats; onClose: () => void }) {
  const stats = useChecklistStats(reported);
  const [mode, setMode] = useState<Mode>('tax-pro');
  const [folder, setFolder] = useState('');
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState<Done | null>(null);

  const browse = async () => {
    const chosen = await pickFolder('Choose export location', folder).catch(() => null);
    if (chosen) setFolder(chosen);
  };

  const run = async () => {
    setRunning(true);
    setError(null);
    try {
      if (mode === 'full-service') {
        const result = await invoke('generate_tax_return', { exportRoot: folder, create: true });
        setDone({ mode, result });
      } else {
        const answer = await invoke('export_for_tax_pro', { exportRoot: folder, create: true });
        setDone({ mode, files: answer.files, folder });
      }
    } catch (failure) {
      setError(`Error: ${String(failure)}`);
    } finally {
      setRunning(false);
    }
  };

  if (done) {
    return (
      <>
        <ExportDone done={done} />
        <div className="modal-actions">
          <button type="button" className="primary" onClick={onClose}>
            Close
          </button>
        </div>
      </>
    );
  }

  const generating = mode === 'full-service';
  const incomplete = stats.total > 0 && stats.percent < 100;
  return (
    <>
      {incomplete && (
        <p className="note highlight">
          {stats.checked}/{stats.total} items complete ({stats.percent}%). Some documents may be missing.
        </p>
      )}
      <div className="export-modes" role="group" aria-label="Export mode">
        <button type="button" aria-pressed={mode === 'tax-pro'} onClick={() => setMode('tax-pro')}>
          <strong>Export for Tax Pro</strong>
          <span>Documents &amp; data only</span>
        </button>
        <button type="button" aria-pressed={generating} onClick={() => setMode('full-service')}>
          <strong>Generate Tax Return</strong>
          <span>Filled IRS PDFs + instructions</span>
        </button>
      </div>
      {generating && (
        <p className="note">
          Computes your return, fills IRS Form 1040 PDFs, validates for errors, and generates filing instructions.
        </p>
      )}
      <div className="field">
        <label htmlFor="export-location">Export location</label>
        <div className="setting-row">
          <input id="export-location" type="text" readOnly value={folder} placeholder="Choose a folder..." />
          <button type="button" onClick={() => void browse()}>
            Browse
          </button>
        </div>
      </div>
      {error && (
        <p className="error-banner" role="alert">
          {error}
        </p>
      )}
      <div className="modal-actions">
        <button type="button" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="primary" disabled={!folder || running} onClick={() => void run()}>
          {running
            ? generating
              ? 'Generating return...'
              : 'Exporting...'
            : generating
              ? 'Generate Tax Return'
              : 'Export'}
        </button>
      </div>
    </>
  );
}

export function ExportDialog({ open, stats, onClose }: { open: boolean; stats: ChecklistStats; onClose: () => void }) {
  if (!open) return null;
  // A fresh form on every opening: closing resets the mode, the folder, the result and the error.
  return (
    <Modal title="Export Tax Return" className="export-dialog" onEscape={onClose}>
      <ExportForm stats={stats} onClose={onClose} />
    </Modal>
  );
}
