import { describe, expect, it } from 'vitest';
import { matchShortcut, type KeyPress } from '../../src/frame/shortcuts';

const press = (key: string, mods: Partial<Omit<KeyPress, 'key'>> = {}): KeyPress => ({
  key,
  metaKey: false,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe('matchShortcut', () => {
  it.each([
    ['Cmd+Shift+E exports', press('E', { metaKey: true, shiftKey: true }), 'open-export'],
    ['Ctrl+Shift+e exports too', press('e', { ctrlKey: true, shiftKey: true }), 'open-export'],
    ['Cmd+E is nothing', press('e', { metaKey: true }), null],
    ['Ctrl+1 goes to the checklist', press('1', { ctrlKey: true }), 'go-checklist'],
    ['Cmd+2 goes to the voice page', press('2', { metaKey: true }), 'go-voice'],
    ['Cmd+3 goes to agent tasks', press('3', { metaKey: true }), 'go-agents'],
    ['Cmd+Alt+1 is nothing', press('1', { metaKey: true, altKey: true }), null],
    ['Cmd+Shift+1 is nothing (Shift must match exactly)', press('1', { metaKey: true, shiftKey: true }), null],
    ['a bare 1 is nothing', press('1'), null],
    ['Cmd+J toggles the chat panel', press('j', { metaKey: true }), 'toggle-chat'],
    ['Cmd+Shift+J is nothing', press('J', { metaKey: true, shiftKey: true }), null],
    ['Cmd+Shift+V toggles voice', press('V', { metaKey: true, shiftKey: true }), 'toggle-voice'],
    ['Cmd+V (paste) is nothing', press('v', { metaKey: true }), null],
    ['Cmd+Ctrl+J still counts as Cmd', press('j', { metaKey: true, ctrlKey: true }), 'toggle-chat'],
  ])('%s', (_name, keyPress, action) => {
    expect(matchShortcut(keyPress)?.action ?? null).toBe(action);
  });

  it('takes the first matching entry of the table', () => {
    const table = [
      { key: 'k', cmd: true, shift: false, action: 'go-checklist' as const, description: 'first' },
      { key: 'K', cmd: true, shift: false, action: 'go-voice' as const, description: 'second' },
    ];
    expect(matchShortcut(press('k', { ctrlKey: true }), table)?.description).toBe('first');
  });
});
