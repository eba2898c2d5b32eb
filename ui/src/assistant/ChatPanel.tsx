// The AI chat panel, toggled from the navigation bar and with Cmd+J. The conversation itself
// arrives with the assistant's chat work.
export function ChatPanel({ open, onClose }: { open: boolean; onClose: () => void }) {
  if (!open) return null;
  return (
    <aside className="chat-panel" aria-label="AI Chat">
      <header>
        <h2>AI Chat</h2>
        <button type="button" aria-label="Close chat" onClick={onClose}>
          ✕
        </button>
      </header>
      <p>Chat with the assistant about your return. The conversation is not available in this version yet.</p>
    </aside>
  );
}
