// The document checklist page: the workspace's checklist file as Markdown (task lists, tables,
// headings) with check boxes that tick the file at once, or as raw text saved as the user
// types. The host applies every edit to the file as it is, and reports edits made elsewhere
// (the assistant, another editor) as "checklist:changed"; the page follows them, except that
// text the user is typing is never replaced without asking.
import { useCallback, useEffect, useRef, useState, type DragEvent, type KeyboardEvent, type ReactNode } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { invoke, listen } from '../bridge';
import { eventBus, ITEM_SELECTED } from '../frame/eventBus';
import {
  categoryStyle,
  CHECKLIST_CHANGED,
  isChecklistFile,
  NO_STATS,
  type ChecklistFile,
  type ChecklistItem,
  type ChecklistStats,
} from './checklist';
import './ChecklistView.css';

export type { ChecklistStats } from './checklist';

export interface ChecklistViewProps {
  onStats?: (stats: ChecklistStats) => void;
  onItemActivated?: (text: string) => void;
}

const SAVE_DELAY_MS = 800;

type Mode = 'preview' | 'raw';

function ProgressBar({ stats, label }: { stats: ChecklistStats; label: string }) {
  return (
    <div
      className="checklist-progress"
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={stats.percent}
    >
      <div style={{ width: `${stats.percent}%` }} />
    </div>
  );
}

// The source line (from 0) where a rendered Markdown element starts.
function sourceLine(node: unknown): number | null {
  const start = (node as { position?: { start?: { line?: number } } } | undefined)?.position?.start?.line;
  return typeof start === 'number' ? start - 1 : null;
}

// A task item's children without the check box the Markdown renderer put first.
function withoutCheckbox(children: ReactNode): ReactNode {
  const list = Array.isArray(children) ? children : [children];
  return list.filter(
    (child) => !(typeof child === 'object' && child !== null && 'type' in child && child.type === 'input'),
  );
}

export function ChecklistView({ onStats, onItemActivated }: ChecklistViewProps) {
  const [file, setFile] = useState<ChecklistFile | null>(null);
  const [draft, setDraft] = useState<string | null>(null); // raw text typed but not yet saved
  const [outside, setOutside] = useState<ChecklistFile | null>(null); // arrived while typing
  const [loadError, setLoadError] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [savedAt, setSavedAt] = useState<Date | null>(null);
  const [watching, setWatching] = useState(false);
  const [mode, setMode] = useState<Mode>('preview');
  const [dragged, setDragged] = useState<number | null>(null);
  const saveTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const draftRef = useRef<string | null>(null);
  const outsideRef = useRef<ChecklistFile | null>(null);
  const fileRef = useRef<ChecklistFile | null>(null);
  draftRef.current = draft;
  fileRef.current = file;

  const stats = file?.checklist.stats ?? NO_STATS;
  useEffect(() => onStats?.(stats), [onStats, stats]);

  const show = useCallback((next: ChecklistFile) => {
    setFile(next);
    setLoadError(null);
  }, []);

  // Every edit goes through the host and answers with the file as written.
  const apply = useCallback(
    async (edit: () => Promise<ChecklistFile>) => {
      try {
        show(await edit());
        setSavedAt(new Date());
        setError(null);
      } catch (failure) {
        setError(`Save failed: ${String(failure)}`);
        invoke('checklist_read').then(show, () => undefined);
      }
    },
    [show],
  );

  const saveDraft = useCallback(() => {
    if (saveTimer.current) clearTimeout(saveTimer.current);
    saveTimer.current = null;
    const text = draftRef.current;
    if (text === null) return;
    void apply(() => invoke('checklist_write', { text })).then(() => {
      if (draftRef.current === text) setDraft(null);
    });
  }, [apply]);

  // Loading, then following the file.
  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    invoke('checklist_read')
      .then((loaded) => live && show(loaded))
      .catch((failure: unknown) => live && setLoadError(String(failure)));
    listen(CHECKLIST_CHANGED, (payload) => {
      if (!live || !isChecklistFile(payload)) return;
      if (payload.text === fileRef.current?.text) return;
      if (draftRef.current !== null && payload.text !== draftRef.current) {
        // The user decides which text stays; until then nothing is saved over the new file.
        if (saveTimer.current) clearTimeout(saveTimer.current);
        saveTimer.current = null;
        outsideRef.current = payload;
        setOutside(payload);
      } else {
        show(payload);
      }
    }).then((unlisten) => {
      if (live) stop = unlisten;
      else unlisten();
    });
    invoke('checklist_watch').then(
      () => live && setWatching(true),
      () => live && setWatching(false),
    );
    return () => {
      live = false;
      stop?.();
    };
  }, [show]);

  // Leaving the page with typing not yet saved saves it: nothing typed is lost.
  useEffect(
    () => () => {
      if (saveTimer.current && draftRef.current !== null) {
        clearTimeout(saveTimer.current);
        void invoke('checklist_write', { text: draftRef.current }).catch(() => undefined);
      }
    },
    [],
  );

  const type = (text: string) => {
    setDraft(text);
    if (saveTimer.current) clearTimeout(saveTimer.current);
    saveTimer.current = outsideRef.current ? null : setTimeout(saveDraft, SAVE_DELAY_MS);
  };

  // Leaving the raw text saves it first, so the preview's items are the file's.
  const switchMode = () => {
    if (mode === 'raw' && draftRef.current !== null && !outsideRef.current) saveDraft();
    setMode(mode === 'raw' ? 'preview' : 'raw');
  };

  const takeOutside = () => {
    if (saveTimer.current) clearTimeout(saveTimer.current);
    saveTimer.current = null;
    setDraft(null);
    if (outside) show(outside);
    outsideRef.current = null;
    setOutside(null);
  };

  const keepMine = () => {
    outsideRef.current = null;
    setOutside(null);
    saveDraft();
  };

  const itemAt = (line: number | null): ChecklistItem | undefined =>
    line === null ? undefined : file?.checklist.items.find((item) => item.line === line);

  const toggle = (item: ChecklistItem) => apply(() => invoke('checklist_toggle', { line: item.line, item: item.text }));

  const activate = (item: ChecklistItem) => {
    onItemActivated?.(item.text);
    eventBus.emit(ITEM_SELECTED, item.text);
  };

  const drop = (event: DragEvent, target: ChecklistItem) => {
    event.preventDefault();
    if (dragged === null || dragged === target.line) return;
    const from = dragged;
    setDragged(null);
    void apply(() => invoke('checklist_move', { from, to: target.line }));
  };

  // Alt+Up and Alt+Down move an item past its neighbour, as dragging does.
  const moveByKey = (item: ChecklistItem, step: -1 | 1) => {
    const items = file?.checklist.items ?? [];
    const neighbour = items[items.findIndex((entry) => entry.line === item.line) + step];
    if (!neighbour) return;
    const to = step < 0 ? neighbour.line : neighbour.line + 1;
    void apply(() => invoke('checklist_move', { from: item.line, to }));
  };

  const components: Components = {
    h2: ({ node, children }) => {
      const style = categoryStyle(String(Array.isArray(children) ? children.join('') : (children ?? '')));
      const section = file?.checklist.sections.find((entry) => entry.line === sourceLine(node));
      return (
        <h2 className={`checklist-section tone-${style.tone}`}>
          <span aria-hidden="true">{style.icon}</span> {children}
          {section && section.stats.total > 0 && (
            <span className="checklist-section-count">
              {section.stats.checked}/{section.stats.total}
            </span>
          )}
        </h2>
      );
    },
    li: ({ node, className, children }) => {
      const item = className?.includes('task-list-item') ? itemAt(sourceLine(node)) : undefined;
      if (!item) return <li className={className}>{children}</li>;
      const open = (event: KeyboardEvent) => {
        if (event.altKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
          event.preventDefault();
          moveByKey(item, event.key === 'ArrowUp' ? -1 : 1);
          return;
        }
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        activate(item);
      };
      return (
        <li
          className={`task-item${item.checked ? ' done' : ''}${dragged === item.line ? ' dragging' : ''}`}
          onDragOver={(event) => event.preventDefault()}
          onDrop={(event) => drop(event, item)}
        >
          <span
            className="drag-handle"
            title="Drag to reorder"
            aria-hidden="true"
            draggable
            onDragStart={() => setDragged(item.line)}
            onDragEnd={() => setDragged(null)}
          >
            ⠿
          </span>
          <input type="checkbox" checked={item.checked} aria-label={item.text} onChange={() => void toggle(item)} />
          <span
            className="task-text"
            role="button"
            tabIndex={0}
            title="Show this document's form (Alt+↑/↓ moves it)"
            onClick={() => activate(item)}
            onKeyDown={open}
          >
            {withoutCheckbox(children)}
          </span>
        </li>
      );
    },
  };

  if (loadError) {
    return (
      <div className="checklist-page">
        <h1>Tax Documents</h1>
        <p className="checklist-error" role="alert">
          {loadError}
        </p>
      </div>
    );
  }
  if (!file) return <p className="checklist-loading">Loading checklist...</p>;

  const shownText = draft ?? file.text;
  return (
    <div className="checklist-page">
      <header className="checklist-header">
        <div>
          <h1>{file.taxYear} Tax Documents</h1>
          <p className="checklist-summary">
            {stats.checked} of {stats.total} documents gathered ({stats.percent}%)
          </p>
          {error && (
            <p className="checklist-error" role="alert">
              {error}
            </p>
          )}
          {savedAt && <p className="checklist-saved">Saved {savedAt.toLocaleTimeString()}</p>}
        </div>
        <div className="checklist-actions">
          {watching && (
            <span className="checklist-watching" title="Changes made to the file elsewhere appear here">
              ● Watching
            </span>
          )}
          <button type="button" title="Print checklist" onClick={() => window.print()}>
            🖨️ Print
          </button>
        </div>
      </header>
      <ProgressBar stats={stats} label="Documents gathered" />
      {outside && (
        <div className="checklist-outside" role="alert">
          <span>The checklist file was changed outside Ombrel while you were typing.</span>
          <button type="button" onClick={keepMine}>
            Keep my text
          </button>
          <button type="button" onClick={takeOutside}>
            Load the changed file
          </button>
        </div>
      )}
      <div className="checklist-toolbar">
        <button type="button" aria-pressed={mode === 'raw'} onClick={switchMode}>
          {mode === 'raw' ? 'Preview' : 'Edit Raw'}
        </button>
        <ProgressBar stats={stats} label="Progress" />
        <span className="checklist-small-count">
          {stats.checked}/{stats.total} ({stats.percent}%)
        </span>
      </div>
      {mode === 'raw' ? (
        <textarea
          className="checklist-raw"
          aria-label="Checklist Markdown"
          spellCheck={false}
          value={shownText}
          onChange={(event) => type(event.target.value)}
        />
      ) : (
        <article className="checklist-markdown">
          <Markdown remarkPlugins={[remarkGfm]} components={components}>
            {file.text}
          </Markdown>
        </article>
      )}
    </div>
  );
}
