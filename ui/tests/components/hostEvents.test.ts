import { describe, expect, it, vi } from 'vitest';
import type { EventHandler } from '../../src/bridge';

// The page side of the host's event stream: whatever the bridge delivers for an event name.
const hostListeners = new Map<string, EventHandler>();
vi.mock('../../src/bridge', () => ({
  listen: (event: string, handler: EventHandler) => {
    hostListeners.set(event, handler);
    return Promise.resolve(() => hostListeners.delete(event));
  },
  invoke: () => Promise.resolve(null),
}));

const { EventBus, DATA_SAVED, NAVIGATE_TO } = await import('../../src/frame/eventBus');
const { mirrorHostEvents } = await import('../../src/frame/hostEvents');

describe('mirrorHostEvents', () => {
  it('hands the core\u2019s "data:saved" and "navigate:to" to the front end\u2019s handlers once', async () => {
    const bus = new EventBus();
    const saved: unknown[] = [];
    const navigations: unknown[] = [];
    bus.on(DATA_SAVED, (payload) => saved.push(payload));
    bus.on(NAVIGATE_TO, (payload) => navigations.push(payload));

    const stop = await mirrorHostEvents(bus);
    hostListeners.get('data:saved')!({ name: 'income/w2' });
    hostListeners.get('navigate:to')!('review:credits');

    expect(saved).toEqual([{ name: 'income/w2' }]);
    expect(navigations).toEqual(['review:credits']);
    expect(await mirrorHostEvents(bus)).toBe(stop);
    stop();
    expect(hostListeners.size).toBe(0);
  });
});
