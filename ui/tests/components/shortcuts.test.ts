import { describe, expect, it } from 'vitest';
import { typedIntoTextField, matchShortcut, type KeyPress } from '../../src/frame/shortcuts';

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

describe('shortcuts and text fields', () => {
  const element = (html: string) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    return holder.firstElementChild;
  };
  it.each([
    ['Cmd+1 in an amount field belongs to the text', '<input inputmode="decimal">', '1', true],
    ['Cmd+1 in a date field', '<input type="date">', '1', true],
    ['Cmd+1 in a text area', '<textarea></textarea>', '1', true],
    ['Cmd+1 in a choice list', '<select></select>', '1', true],
    ['Cmd+1 in an editable block', '<div contenteditable="true"></div>', '1', true],
    ['Escape in a text field still reaches the window', '<input>', 'Escape', false],
    ['Cmd+1 on a check box is a shortcut', '<input type="checkbox">', '1', false],
    ['Cmd+1 on a button is a shortcut', '<button></button>', '1', false],
  ])('%s', (_name, html, key, typed) => {
    const target = element(html) as HTMLElement;
    // jsdom does not compute isContentEditable; the browser does.
    if (target.getAttribute('contenteditable') === 'true')
      Object.defineProperty(target, 'isContentEditable', { value: true });
    expect(typedIntoTextField(target, key)).toBe(typed);
  });
});
