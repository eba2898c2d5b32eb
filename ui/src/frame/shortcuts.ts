// The application's keyboard shortcuts. Cmd is the macOS key; Ctrl is accepted in its place,
// so the same table works on every keyboard.
//
// A key press matches when its key equals the shortcut's key ignoring case, Cmd or Ctrl is held
// exactly when the shortcut needs it, Shift is held exactly when the shortcut has it, and Alt is
// not held. The first match in table order wins.

export type ShortcutAction = 'toggle-voice' | 'toggle-chat' | 'open-export' | 'go-checklist' | 'go-voice' | 'go-agents';

export interface Shortcut {
  key: string;
  cmd: boolean;
  shift: boolean;
  action: ShortcutAction;
  description: string;
}

export const SHORTCUTS: readonly Shortcut[] = [
  { key: 'v', cmd: true, shift: true, action: 'toggle-voice', description: 'Toggle voice advisor' },
  { key: 'j', cmd: true, shift: false, action: 'toggle-chat', description: 'Toggle AI chat panel' },
  { key: 'e', cmd: true, shift: true, action: 'open-export', description: 'Export documents' },
  { key: '1', cmd: true, shift: false, action: 'go-checklist', description: 'Go to Checklist' },
  { key: '2', cmd: true, shift: false, action: 'go-voice', description: 'Go to Voice Advisor' },
  { key: '3', cmd: true, shift: false, action: 'go-agents', description: 'Go to Agent Tasks' },
];

export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export function matchShortcut(press: KeyPress, table: readonly Shortcut[] = SHORTCUTS): Shortcut | null {
  if (press.altKey || typeof press.key !== 'string') return null;
  const cmdHeld = press.metaKey || press.ctrlKey;
  const key = press.key.toLowerCase();
  for (const shortcut of table) {
    if (shortcut.key.toLowerCase() !== key) continue;
    if (cmdHeld !== shortcut.cmd) continue;
    if (press.shiftKey !== shortcut.shift) continue;
    return shortcut;
  }
  return null;
}

// Whether a key press comes from a place where the user types text: there, the application's
// shortcuts stay quiet (the key belongs to the text), except Escape.
export function typedIntoTextField(target: EventTarget | null, key: string): boolean {
  if (key === 'Escape' || !(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file'].includes(target.type);
}
