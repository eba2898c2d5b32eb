// Settings, block 3: the debug-logging switch and the log folder.
import { useEffect, useRef, useState } from 'react';
import { appLog, getLogDirPath, isDebugLoggingEnabled, readRecentLogLines, setDebugLogging } from './appLog';
import { copyText } from './hostDialogs';
import { ShowFolderButton } from './ShowFolderButton';

export function DebugLoggingSettings() {
  const [enabled, setEnabled] = useState(false);
  const [logDir, setLogDir] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const timer = useRef<number | undefined>(undefined);

  useEffect(() => {
    let live = true;
    void isDebugLoggingEnabled().then((on) => live && setEnabled(on));
    getLogDirPath().then(
      (dir) => live && setLogDir(dir),
      (error: unknown) => appLog.warn('settings', 'log folder unavailable:', String(error)),
    );
    return () => {
      live = false;
      window.clearTimeout(timer.current);
    };
  }, []);

  const toggle = async (on: boolean) => {
    setEnabled(on);
    try {
      await setDebugLogging(on);
    } catch (error) {
      appLog.warn('settings', 'saving the debug-logging switch failed:', String(error));
    }
  };

  const copyLines = async () => {
    try {
      await copyText(await readRecentLogLines(200));
      setCopied(true);
      window.clearTimeout(timer.current);
      timer.current = window.setTimeout(() => setCopied(false), 2000);
    } catch (error) {
      appLog.warn('settings', 'copying the log failed:', String(error));
    }
  };

  return (
    <section className="settings-block" aria-labelledby="settings-debug">
      <h2 id="settings-debug">Debug logging</h2>
      <p>Write detailed logs to disk for troubleshooting. Log files are stored in the app log directory.</p>
      <label className="switch">
        <input
          type="checkbox"
          role="switch"
          checked={enabled}
          aria-checked={enabled}
          onChange={(event) => void toggle(event.target.checked)}
        />
        <span>Enable debug logging</span>
      </label>
      <div className="setting-row">
        <span className="setting-label">Log directory</span>
        <span className="setting-value" data-testid="log-directory">
          {logDir ?? ''}
        </span>
        <ShowFolderButton path={logDir ?? null} warning="shellOpen log dir failed:" />
        <button type="button" onClick={() => void copyLines()}>
          {copied ? 'Copied ✓' : 'Copy last 200 lines'}
        </button>
      </div>
    </section>
  );
}
