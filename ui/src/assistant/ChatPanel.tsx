// The chat panel: typed conversation with the assistant, slid in from the right, toggled from
// the navigation bar and with Cmd/Ctrl+J. Closing only hides it; the conversation stays.
import { useLayoutEffect, useRef, useState, type FormEvent } from 'react';
import './ChatPanel.css';
import { matchShortcut } from '../frame/shortcuts';
import { AiProviderMissing } from './AiProviderMissing';
import { useAiProviderStatus } from './aiProvider';
import { sendChatMessage, stopChatTurn, useChatState } from './chatConversation';

// How close to the bottom the reader must be for the list to keep following new messages.
const FOLLOW_DISTANCE_PX = 40;

export function ChatPanel({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { messages, pendingId } = useChatState();
  const provider = useAiProviderStatus();
  const [input, setInput] = useState('');
  const list = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const pending = pendingId !== null;

  useLayoutEffect(() => {
    const element = list.current;
    if (!open || !element || !following.current) return;
    element.scrollTo({ top: element.scrollHeight, behavior: 'smooth' });
  }, [messages, pending, open]);

  const onScroll = () => {
    const element = list.current;
    if (!element) return;
    following.current = element.scrollHeight - element.scrollTop - element.clientHeight <= FOLLOW_DISTANCE_PX;
  };

  const send = (event: FormEvent) => {
    event.preventDefault();
    if (!input.trim() || pending) return;
    following.current = true;
    void sendChatMessage(input);
    setInput('');
  };

  return (
    <aside
      className="chat-panel"
      aria-label="Tax AI Assistant"
      hidden={!open}
      onKeyDown={(event) => {
        // The shell ignores shortcuts typed into text fields; the panel's own toggle still closes it
        // from its message field.
        if (event.key === 'Escape' || matchShortcut(event.nativeEvent)?.action === 'toggle-chat') {
          event.preventDefault();
          event.stopPropagation();
          onClose();
        }
      }}
    >
      <header>
        <h2>Tax AI Assistant</h2>
        <button type="button" aria-label="Close chat panel" onClick={onClose}>
          ✕
        </button>
      </header>
      {provider?.ready === false && <AiProviderMissing />}
      <div
        className="chat-messages"
        role="log"
        aria-live="polite"
        aria-label="Chat messages"
        ref={list}
        onScroll={onScroll}
      >
        {messages.length === 0 && !pending && <p className="chat-empty">Ask me anything about your tax documents...</p>}
        {messages.map((message, index) => (
          <div key={index} className={`chat-message ${message.role}${message.local ? ' note' : ''}`}>
            {message.content}
          </div>
        ))}
        {pending && (
          <div className="chat-message assistant thinking" role="status" aria-label="Assistant is thinking">
            <span className="thinking-text">Thinking...</span>
            <button type="button" className="stop" onClick={stopChatTurn}>
              Stop
            </button>
          </div>
        )}
      </div>
      <form className="chat-input" onSubmit={send}>
        <input
          type="text"
          value={input}
          placeholder="Ask about tax documents..."
          aria-label="Message to tax AI assistant"
          onChange={(event) => setInput(event.target.value)}
        />
        <button type="submit" className="primary" disabled={pending || !input.trim()}>
          Send
        </button>
      </form>
    </aside>
  );
}
