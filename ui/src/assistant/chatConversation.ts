// The chat conversation, kept for as long as the application runs: closing the panel only hides
// it. One turn at a time; the core builds the prompt, asks the model once and runs the tool-call
// blocks of the reply, so this only keeps the messages and the pending state.
import { useSyncExternalStore } from 'react';
import { invoke } from '../bridge';
import { makeRunId } from './aiProvider';

export interface ShownMessage {
  role: 'user' | 'assistant';
  content: string;
  // Shown only, never sent to the model (the note that a turn was stopped).
  local?: boolean;
}

export interface ChatState {
  messages: ShownMessage[];
  pendingId: string | null;
}

let state: ChatState = { messages: [], pendingId: null };
const listeners = new Set<() => void>();

function update(change: (previous: ChatState) => ChatState): void {
  state = change(state);
  listeners.forEach((listener) => listener());
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useChatState(): ChatState {
  return useSyncExternalStore(subscribe, () => state);
}

export const STOPPED_NOTE = 'Stopped. The reply was discarded and no changes were made.';

// Sends the trimmed text as the user's next message; ignored when blank or while a reply is
// pending.
export async function sendChatMessage(text: string): Promise<void> {
  const content = text.trim();
  if (!content || state.pendingId) return;
  const requestId = makeRunId('chat');
  update((previous) => ({ messages: [...previous.messages, { role: 'user', content }], pendingId: requestId }));
  const conversation = state.messages
    .filter((message) => !message.local)
    .map(({ role, content: said }) => ({ role, content: said }));
  let answer: ShownMessage;
  try {
    const { reply } = await invoke('chat_turn', { messages: conversation, requestId });
    answer = { role: 'assistant', content: reply };
  } catch (error) {
    answer = { role: 'assistant', content: `Error: ${String(error)}` };
  }
  // A stopped turn has already settled; its late answer is dropped.
  if (state.pendingId !== requestId) return;
  update((previous) => ({ messages: [...previous.messages, answer], pendingId: null }));
}

// Stops the pending turn: the panel is free at once, and a reply that still arrives runs no tools.
export function stopChatTurn(): void {
  const requestId = state.pendingId;
  if (!requestId) return;
  void invoke('stop_ai_request', { requestId }).catch(() => undefined);
  update((previous) => ({
    messages: [...previous.messages, { role: 'assistant', content: STOPPED_NOTE, local: true }],
    pendingId: null,
  }));
}
