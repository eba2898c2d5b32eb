import { describe, expect, it } from 'vitest';
import { DATA_SAVED, eventBus, RECORD_ADDED } from '../../src/frame/eventBus';
import type { ReturnComputation } from '../../src/forms/returnComputation';
import { ReturnComputationStore } from '../../src/forms/useReturnComputation';

// A computation whose answers the test releases by hand, in any order.
function pendingComputations() {
  const pending: { resolve: (answer: ReturnComputation) => void; reject: (error: unknown) => void }[] = [];
  const compute = () => new Promise<ReturnComputation>((resolve, reject) => pending.push({ resolve, reject }));
  return { pending, compute };
}

const answer = (agi: number): ReturnComputation => ({ federal: { agi } });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the shared return computation', () => {
  it('asks once for every screen, again on each save or added record, but not for bookkeeping writes', async () => {
    const { pending, compute } = pendingComputations();
    const store = new ReturnComputationStore(compute);
    const stopA = store.subscribe(() => undefined);
    const stopB = store.subscribe(() => undefined);
    expect(pending).toHaveLength(1);

    eventBus.emit(DATA_SAVED, 'income/w2');
    eventBus.emit(DATA_SAVED, 'review/marshaller-notes');
    eventBus.emit(RECORD_ADDED, { type: 'w2' });
    expect(pending).toHaveLength(3);

    stopA();
    stopB();
    eventBus.emit(DATA_SAVED, 'income/w2');
    expect(pending).toHaveLength(3);
  });

  it.each([
    ['answers in order', [0, 1], 2],
    ['a slow older answer arrives last', [1, 0], 2],
  ])('shows only the latest answer when %s', async (_name, order, expectedAgi) => {
    const { pending, compute } = pendingComputations();
    const store = new ReturnComputationStore(compute);
    const stop = store.subscribe(() => undefined);
    eventBus.emit(DATA_SAVED, 'income/w2');
    for (const index of order) pending[index].resolve(answer(index + 1));
    await settle();
    expect(store.snapshot().answer?.federal?.agi).toBe(expectedAgi);
    expect(store.snapshot().working).toBe(false);
    stop();
  });

  it('keeps the previous answer beside the message of a failed request', async () => {
    const { pending, compute } = pendingComputations();
    const store = new ReturnComputationStore(compute);
    const stop = store.subscribe(() => undefined);
    pending[0].resolve(answer(100));
    await settle();
    eventBus.emit(DATA_SAVED, 'income/w2');
    pending[1].reject('primary.ssn: SSN must be XXX-XX-XXXX format');
    await settle();
    expect(store.snapshot()).toMatchObject({
      answer: answer(100),
      error: 'primary.ssn: SSN must be XXX-XX-XXXX format',
      working: false,
    });
    stop();
  });
});
