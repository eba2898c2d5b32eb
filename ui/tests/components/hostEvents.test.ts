import { describe, expect, it } from 'vitest';
import type { Json } from '../../src/bridge';

// The window's transport: the host injects an object that answers calls and pushes events.
const calls: string[] = [];
let pushEvent: (event: string, payload: Json) => void = () => undefined;
window.__OMBREL_HOST__ = {
  invoke: (name: string) => {
    calls.push(name);
    return Promise.resolve(name === 'plugin:event|listen' ? calls.length : null);
  },
  onEvent: (handler) => {
    pushEvent = handler;
  },
};

const { connectHostEvents, listen } = await import('../../src/bridge');
const { DATA_SAVED, NAVIGATE_TO, eventBus } = await import('../../src/frame/eventBus');

describe('host events on the one bus', () => {
  it('hands each host event to every handler exactly once, whether added on the bus or by listen', async () => {
    const seen: string[] = [];
    connectHostEvents();
    connectHostEvents();
    const stopBus = eventBus.on(DATA_SAVED, (payload) => seen.push(`bus ${String(payload)}`));
    const stopListen = await listen(DATA_SAVED, (payload) => seen.push(`listen ${String(payload)}`));
    const stopNavigate = eventBus.on(NAVIGATE_TO, (payload) => seen.push(`navigate ${String(payload)}`));

    pushEvent('data:saved', 'income/w2');
    pushEvent('navigate:to', 'review:credits');
    pushEvent('ocr-install-log', 'nobody listens');

    expect(seen).toEqual(['bus income/w2', 'listen income/w2', 'navigate review:credits']);

    stopListen();
    pushEvent('data:saved', 'personal/taxpayer');
    expect(seen.slice(3)).toEqual(['bus personal/taxpayer']);
    expect(calls).toEqual(['plugin:event|listen', 'plugin:event|unlisten']);
    stopBus();
    stopNavigate();
  });
});
