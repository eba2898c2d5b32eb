// The Voice Advisor page: the conversation with Zeru as a transcript, with the controls to
// start, stop and mute. The conversation itself belongs to the shell and goes on elsewhere.
import { useEffect, useRef } from 'react';
import { MuteButton } from './voice/MuteButton';
import { useVoice } from './voice/VoiceContext';
import type { TranscriptEntry } from './voice/voiceController';
import './Voice.css';

function Bubble({ entry }: { entry: TranscriptEntry }) {
  const error = entry.role === 'assistant' && entry.text.startsWith('Error: ');
  return (
    <div
      className={`voice-bubble voice-${entry.role}${error ? ' voice-error' : ''}`}
      role={error ? 'alert' : undefined}
    >
      {entry.text}
    </div>
  );
}

export function VoicePage() {
  const { voice, state } = useVoice();
  const end = useRef<HTMLDivElement>(null);
  const { isActive, isStarting, isThinking, transcript, currentUserSpeech, activeTool } = state;

  useEffect(() => {
    end.current?.scrollIntoView?.({ block: 'end' });
  }, [transcript, currentUserSpeech, isThinking]);

  const empty = transcript.length === 0 && !isActive && !isStarting;
  return (
    <div className="voice-page">
      <header className="voice-header">
        <h1>Tax Advisor — Zeru</h1>
        <p className="voice-subtitle">
          {isActive ? 'Listening...' : isStarting ? 'Connecting…' : 'Click the mic to start a conversation'}
        </p>
      </header>

      <div className="voice-transcript" role="log" aria-label="Conversation with Zeru" aria-live="polite">
        {empty ? (
          <div className="voice-empty">
            <div className="voice-empty-symbol" aria-hidden="true">
              🎙️
            </div>
            <p className="voice-empty-title">Start a conversation with Zeru</p>
            <p>Your AI tax advisor will help you gather all required documents</p>
          </div>
        ) : (
          <>
            {transcript.map((entry, index) => (
              <Bubble key={index} entry={entry} />
            ))}
            {currentUserSpeech && <div className="voice-bubble voice-user voice-speaking">{currentUserSpeech}</div>}
            {isThinking && (
              <div className="voice-bubble voice-running" role="status">
                {activeTool ? `Running: ${activeTool}...` : 'Thinking...'}
              </div>
            )}
          </>
        )}
        <div ref={end} />
      </div>

      <div className="voice-controls">
        {isActive && <MuteButton className="voice-mute" />}
        <button
          type="button"
          className={`voice-main${isActive ? ' voice-main-active' : ''}`}
          aria-label={isActive ? 'Stop conversation' : 'Start conversation'}
          title={
            isActive
              ? 'Stop conversation (Ctrl+Shift+V)'
              : isStarting
                ? 'Connecting…'
                : 'Start conversation (Ctrl+Shift+V)'
          }
          disabled={isStarting}
          onClick={isActive ? voice.stop : () => void voice.start()}
        >
          {isActive ? '⏹' : '🎙️'}
        </button>
        {isStarting && (
          <button type="button" className="voice-cancel" onClick={voice.stop}>
            Cancel
          </button>
        )}
        {isActive && (
          <span className="voice-recording">
            <span className="voice-dot" aria-hidden="true" />
            Recording
          </span>
        )}
      </div>
    </div>
  );
}
