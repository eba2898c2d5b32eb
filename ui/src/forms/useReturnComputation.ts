// The computed return of the current workspace, shared by every screen that shows it (the
// tax summary, the Tax Computation and State Return sections, the review panel's figures).
// One request serves them all; it is made when the first of them appears and again after every
// saved document or added record. Saves can come in quick succession: only the answer to the
// latest request is kept, and a failure keeps the previous answer beside its message.
import { useSyncExternalStore } from 'react';
import { DATA_SAVED, eventBus, RECORD_ADDED } from '../frame/eventBus';
import { computeReturn, type ReturnComputation } from './returnComputation';

export interface ReturnComputationState {
  working: boolean;
  answer: ReturnComputation | null;
  error: string | null;
  // Counts finished requests, so a screen can tell a fresh answer from the one it has.
  revision: number;
}

// Documents the core writes for itself while it computes; they never call for a recompute.
const BOOKKEEPING_DOCUMENTS = new Set(['review/marshaller-notes']);

type Listener = () => void;

export class ReturnComputationStore {
  private state: ReturnComputationState = { working: false, answer: null, error: null, revision: 0 };
  private readonly listeners = new Set<Listener>();
  private latest = 0;
  private stopEvents: (() => void) | null = null;

  constructor(private readonly compute: () => Promise<ReturnComputation> = computeReturn) {}

  readonly subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    if (this.listeners.size === 1) this.start();
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size === 0) this.stop();
    };
  };

  readonly snapshot = (): ReturnComputationState => this.state;

  readonly recompute = (): void => {
    const request = ++this.latest;
    this.set({ ...this.state, working: true });
    this.compute().then(
      (answer) => {
        if (request !== this.latest) return;
        this.set({ working: false, answer: answer ?? {}, error: null, revision: this.state.revision + 1 });
      },
      (error: unknown) => {
        if (request !== this.latest) return;
        this.set({ ...this.state, working: false, error: String(error), revision: this.state.revision + 1 });
      },
    );
  };

  private start(): void {
    const onSaved = (payload: unknown) => {
      if (typeof payload === 'string' && BOOKKEEPING_DOCUMENTS.has(payload)) return;
      this.recompute();
    };
    const stops = [eventBus.on(DATA_SAVED, onSaved), eventBus.on(RECORD_ADDED, this.recompute)];
    this.stopEvents = () => stops.forEach((stop) => stop());
    this.recompute();
  }

  private stop(): void {
    this.stopEvents?.();
    this.stopEvents = null;
    // Nobody is shown an answer that arrives now; the next screen asks afresh.
    this.latest++;
    this.state = { ...this.state, working: false };
  }

  private set(next: ReturnComputationState): void {
    this.state = next;
    for (const listener of [...this.listeners]) listener();
  }
}

export const returnComputation = new ReturnComputationStore();

export function useReturnComputation(store: ReturnComputationStore = returnComputation) {
  const state = useSyncExternalStore(store.subscribe, store.snapshot);
  return { ...state, recompute: store.recompute };
}
