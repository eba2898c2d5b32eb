// Native dialogs where the window has them, the browser's own where it does not (browser mode).
import { dialogs, shell } from '../bridge';
import { appLog } from './appLog';

// Resolves with the user's answer. In the window `window.confirm` is the native dialog and
// answers with a promise; in a browser it answers at once. Either way the caller awaits.
export async function confirmNative(message: string): Promise<boolean> {
  const answer: unknown = await (window.confirm(message) as unknown);
  return answer === true;
}

// A folder picked by the user, or null when the choice was cancelled. In browser mode the typed
// path comes back as typed, even empty, so the host can say what is wrong with it.
export async function pickFolder(title: string, current?: string): Promise<string | null> {
  if (dialogs.available()) {
    const chosen = await dialogs.open({ directory: true, multiple: false, title });
    if (Array.isArray(chosen)) return chosen[0] ?? null;
    return chosen ?? null;
  }
  // Browser mode has no folder picker that yields a path: ask for it.
  const typed = window.prompt(`${title} (full path; a folder that does not exist yet is created)`, current ?? '');
  return typed === null ? null : typed.trim();
}

export async function copyText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // Fall back to a selection copy where the clipboard interface is refused.
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  try {
    document.execCommand('copy');
  } finally {
    area.remove();
  }
}

// Opens a folder or file with the default application. A failure is only logged, as a
// "[settings]" warning starting with `warning`; the answer says whether it opened.
export async function openWithDefaultApp(path: string, warning: string): Promise<boolean> {
  try {
    await shell.open(path);
    return true;
  } catch (error) {
    appLog.warn('settings', warning, String(error));
    return false;
  }
}
