// The floating voice control at the bottom right of every screen but the voice page.
import { toggleVoiceSession, VOICE_NOT_AVAILABLE, voiceSessionAvailable } from './voiceSession';

export function VoiceControl({ loading }: { loading: boolean }) {
  const available = !loading && voiceSessionAvailable();
  return (
    <div className="voice-control">
      <button
        type="button"
        aria-label="Start voice advisor"
        title={loading ? 'Loading…' : available ? 'Start voice advisor' : VOICE_NOT_AVAILABLE}
        disabled={!available}
        onClick={toggleVoiceSession}
      >
        🎙️
      </button>
    </div>
  );
}
