// Opens a folder in the system's file manager: "Reveal in Finder" on macOS, "Show in Files"
// elsewhere. A folder that cannot be opened says so beside the button.
import { useState } from 'react';
import { openWithDefaultApp } from './hostDialogs';

export function showFolderLabel(platform: string = navigator.platform || navigator.userAgent): string {
  return /mac/i.test(platform) ? 'Reveal in Finder' : 'Show in Files';
}

export function ShowFolderButton({ path, warning, label }: { path: string | null; warning: string; label?: string }) {
  const [failed, setFailed] = useState(false);
  const open = async () => {
    if (!path) return;
    setFailed(!(await openWithDefaultApp(path, warning)));
  };
  return (
    <>
      <button type="button" disabled={!path} onClick={() => void open()}>
        {label ?? showFolderLabel()}
      </button>
      {failed && (
        <span className="error-text" role="alert">
          The folder could not be opened.
        </span>
      )}
    </>
  );
}
