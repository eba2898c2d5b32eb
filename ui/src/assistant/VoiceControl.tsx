// The floating voice control at the bottom right of every screen but the Voice Advisor page:
// what the user is saying and the tool running while a conversation is on, a mute button, and
// the start/stop button. Until the shell knows whether the user is onboarded it is disabled.
import { MuteButton } from './voice/MuteButton';
import { useVoice } from './voice/VoiceContext';
import './Voice.css';

// `besideChat`: the chat panel is open on the right, and the control moves to its left.
export function VoiceControl({ loading, besideChat = false }: { loading: boolean; besideChat?: boolean }) {
  const { voice, state } = useVoice();
  const { isActive, isStarting, isThinking, currentUserSpeech, activeTool, lastError } = state;
  const note = isThinking ? (activeTool ? `Running: ${activeTool}...` : 'Thinking...') : '';
  const label = isActive ? 'Stop voice advisor' : 'Start voice advisor';
  return (
    <div className={`voice-control${besideChat ? ' voice-control-beside-chat' : ''}`} aria-label="Voice advisor">
      {isActive && (currentUserSpeech || note) && (
        <div className="voice-control-note" aria-live="polite">
          {currentUserSpeech && <span className="voice-control-speech">{currentUserSpeech}</span>}
          {note && <span className="voice-control-tool">{note}</span>}
        </div>
      )}
      {!isActive && !isStarting && lastError && (
        <div className="voice-control-note voice-control-error" role="alert">
          {lastError}
        </div>
      )}
      {isActive && <MuteButton className="voice-control-mute" />}
      <button
        type="button"
        className={isActive ? 'voice-control-active' : undefined}
        aria-label={label}
        title={loading ? 'Loading…' : isStarting ? 'Connecting…' : `${label} (Ctrl+Shift+V)`}
        disabled={loading || isStarting}
        onClick={voice.toggle}
      >
        {isActive ? '⏹' : '🎙️'}
      </button>
    </div>
  );
}
