// The packet preview of "Review & Export": the filled IRS packet's pages as the core renders
// them, in a scrollable column, made again after every saved document so the user sees the
// forms before exporting.
import { useEffect, useRef, useState } from 'react';
import { invoke } from '../bridge';
import { DATA_SAVED, eventBus } from '../frame/eventBus';

export interface PreviewPage {
  width: number;
  height: number;
  png: string;
}

export interface PacketPreview {
  key: string;
  formKeys: string[];
  pageCount: number;
  first: number;
  cached: boolean;
  pages: PreviewPage[];
}

interface Shown {
  key: string;
  pageCount: number;
  pages: PreviewPage[];
}

// The first pages come at once, the rest a few at a time, so Form 1040 shows quickly.
const FIRST_PAGES = 2;
const MORE_PAGES = 4;

// Wide enough to read the forms' small print on a normal screen, sharp on a dense one.
const PREVIEW_WIDTH = 900;
// Saves come in bursts while the user types: wait for a pause before rendering again.
const REFRESH_DELAY_MS = 400;

export function PacketPreviewColumn() {
  const [preview, setPreview] = useState<Shown | null>(null);
  const [working, setWorking] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);

  useEffect(() => {
    let timer: number | undefined;
    const refresh = async () => {
      const request = ++latest.current;
      setWorking(true);
      try {
        const start = await invoke('packet_preview', { width: PREVIEW_WIDTH, first: 0, count: FIRST_PAGES });
        if (request !== latest.current) return;
        let shown: Shown = { key: start.key, pageCount: start.pageCount, pages: start.pages };
        setPreview(shown);
        setError(null);
        while (shown.pages.length < shown.pageCount) {
          const more = await invoke('packet_preview', {
            width: PREVIEW_WIDTH,
            first: shown.pages.length,
            count: MORE_PAGES,
          });
          if (request !== latest.current) return;
          // The workspace changed meanwhile: the next refresh starts over.
          if (more.key !== shown.key || more.pages.length === 0) break;
          shown = { ...shown, pages: [...shown.pages, ...more.pages] };
          setPreview(shown);
        }
      } catch (failure) {
        if (request === latest.current) setError(String(failure));
      } finally {
        if (request === latest.current) setWorking(false);
      }
    };
    void refresh();
    const stop = eventBus.on(DATA_SAVED, () => {
      window.clearTimeout(timer);
      timer = window.setTimeout(() => void refresh(), REFRESH_DELAY_MS);
    });
    return () => {
      latest.current = -1;
      window.clearTimeout(timer);
      stop();
    };
  }, []);

  return (
    <section className="packet-preview" aria-labelledby="packet-preview-title">
      <h4 id="packet-preview-title">Your forms</h4>
      <p className="description">
        The IRS forms Ombrel fills from your entries, page by page, as they will be exported.
        {working && preview && ' Updating…'}
      </p>
      {working && !preview && <p role="status">Filling your forms…</p>}
      {error && (
        <p className="error-text" role="alert">
          The forms cannot be shown: {error}
        </p>
      )}
      {preview && (
        <div className="preview-pages" tabIndex={0} aria-label="Form pages">
          {preview.pages.map((page, index) => (
            <img
              key={`${preview.key}-${index}`}
              src={`data:image/png;base64,${page.png}`}
              width={page.width}
              height={page.height}
              alt={`Page ${index + 1} of ${preview.pageCount}`}
              data-testid="preview-page"
            />
          ))}
        </div>
      )}
    </section>
  );
}
