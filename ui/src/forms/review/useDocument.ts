// The form-data binding of the editing sections: one workspace document, loaded when the
// section opens (an absent or unreadable document is an empty record), changed in memory at
// once and written whole 500 ms after the last change. A section that closes writes what is
// still pending at once, so nothing typed is lost by moving on. Every successful write makes
// the core announce "data:saved".
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, type Json } from '../../bridge';
import { appLog } from '../../frame/appLog';

export type DocumentRecord = Record<string, unknown>;
export type SaveState = 'idle' | 'saving' | 'saved' | 'failed';

export const SAVE_DELAY_MS = 500;

export interface DocumentBinding {
  record: DocumentRecord | null; // null while loading
  save: SaveState;
  error: string | null;
  // Applies a change to the in-memory record and schedules the write.
  update: (change: (record: DocumentRecord) => DocumentRecord) => void;
  // Writes the current record now.
  retry: () => void;
}

function asRecord(value: Json): DocumentRecord {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? { ...value } : {};
}

export function useDocument(name: string): DocumentBinding {
  const [record, setRecord] = useState<DocumentRecord | null>(null);
  const [save, setSave] = useState<SaveState>('idle');
  const [error, setError] = useState<string | null>(null);
  const current = useRef<DocumentRecord | null>(null);
  const timer = useRef<number | undefined>(undefined);
  const pending = useRef(false);
  const mounted = useRef(true);

  const write = useCallback(() => {
    window.clearTimeout(timer.current);
    if (!current.current) return;
    pending.current = false;
    const value = current.current as Json;
    if (mounted.current) setSave('saving');
    invoke('write_document', { name, value }).then(
      () => {
        if (!mounted.current) return;
        setSave('saved');
        setError(null);
      },
      (failure: unknown) => {
        appLog.error('useFormData', `write failed for ${name}`, String(failure));
        if (!mounted.current) return;
        setSave('failed');
        setError(
          typeof failure === 'string' && failure
            ? failure
            : failure instanceof Error
              ? failure.message
              : 'Failed to save changes.',
        );
      },
    );
  }, [name]);

  useEffect(() => {
    mounted.current = true;
    let live = true;
    invoke('read_document', { name }).then(
      (value) => {
        if (!live) return;
        current.current = asRecord(value);
        setRecord(current.current);
      },
      (failure: unknown) => {
        appLog.warn('useFormData', `reading ${name} failed`, String(failure));
        if (!live) return;
        current.current = {};
        setRecord(current.current);
      },
    );
    return () => {
      live = false;
      mounted.current = false;
      // Leaving the section never loses what was typed.
      if (pending.current) write();
    };
  }, [name, write]);

  const update = useCallback(
    (change: (record: DocumentRecord) => DocumentRecord) => {
      if (!current.current) return;
      current.current = change(current.current);
      setRecord(current.current);
      pending.current = true;
      window.clearTimeout(timer.current);
      timer.current = window.setTimeout(write, SAVE_DELAY_MS);
    },
    [write],
  );

  return { record, save, error, update, retry: write };
}
