import { afterEach, describe, expect, it, vi } from 'vitest';
import { EventBus } from '../../src/frame/eventBus';

describe('EventBus', () => {
  afterEach(() => vi.restoreAllMocks());

  it('calls handlers in insertion order and keeps going past one that throws', () => {
    const bus = new EventBus();
    const seen: string[] = [];
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    bus.on('data:saved', (payload) => seen.push(`first ${String(payload)}`));
    bus.on('data:saved', () => {
      throw new Error('broken screen');
    });
    bus.on('data:saved', (payload) => seen.push(`third ${String(payload)}`));

    bus.emit('data:saved', 'taxpayer');

    expect(seen).toEqual(['first taxpayer', 'third taxpayer']);
    expect(consoleError).toHaveBeenCalledTimes(1);
    expect(consoleError.mock.calls[0][0]).toBe('[EventBus] Error in handler for "data:saved":');
    expect((consoleError.mock.calls[0][1] as Error).message).toBe('broken screen');
  });

  it('removes handlers by the returned function, by off and by clear', () => {
    const bus = new EventBus();
    const calls: string[] = [];
    const a = () => calls.push('a');
    const b = () => calls.push('b');
    const stopA = bus.on('navigate:to', a);
    bus.on('navigate:to', b);
    bus.on('export:open', () => calls.push('export'));

    stopA();
    bus.emit('navigate:to');
    bus.off('navigate:to', b);
    bus.emit('navigate:to');
    bus.clear();
    bus.emit('export:open');

    expect(calls).toEqual(['b']);
  });

  it('delivers to the handlers present when the event was emitted, even if one unsubscribes', () => {
    const bus = new EventBus();
    const calls: string[] = [];
    const stop = bus.on('record:added', () => {
      calls.push('once');
      stop();
    });
    bus.on('record:added', () => calls.push('always'));

    bus.emit('record:added');
    bus.emit('record:added');

    expect(calls).toEqual(['once', 'always', 'always']);
  });
});
