// Which AI provider answers, as the screens need it: whether one can answer at all, and its
// name. The answer is asked once and shared; saving the AI settings publishes
// AI_PROVIDER_CHANGED, which asks again.
import { useEffect, useState } from 'react';
import { invoke } from '../bridge';
import { eventBus } from '../frame/eventBus';

export interface AiProviderStatus {
  id?: string;
  name?: string;
  ready?: boolean;
}

export const AI_PROVIDER_CHANGED = 'ai:provider-changed';
export const NO_AI_PROVIDER = 'No AI provider configured';

let current: Promise<AiProviderStatus> | null = null;

export function aiProviderStatus(): Promise<AiProviderStatus> {
  current ??= invoke('ai_provider_info').catch(() => ({ ready: false }));
  return current;
}

export function forgetAiProviderStatus(): void {
  current = null;
  eventBus.emit(AI_PROVIDER_CHANGED);
}

// null while the answer is on its way.
export function useAiProviderStatus(): AiProviderStatus | null {
  const [status, setStatus] = useState<AiProviderStatus | null>(null);
  useEffect(() => {
    let live = true;
    const ask = () => void aiProviderStatus().then((answer) => live && setStatus(answer));
    ask();
    const stop = eventBus.on(AI_PROVIDER_CHANGED, ask);
    return () => {
      live = false;
      stop();
    };
  }, []);
  return status;
}

// A run id: the prefix, "-" and a random UUID; where the page has no UUID source (an insecure
// context), the prefix, the time in milliseconds and a counter.
let counter = 0;
export function makeRunId(prefix: string): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
    try {
      return `${prefix}-${crypto.randomUUID()}`;
    } catch {
      // fall through
    }
  }
  counter += 1;
  return `${prefix}-${Date.now()}-${counter}`;
}
