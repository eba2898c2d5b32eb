// The microphone's mute toggle, shown while a voice conversation is on.
import { useVoice } from './VoiceContext';

export function MuteButton({ className }: { className: string }) {
  const { voice, state } = useVoice();
  const label = state.isMuted ? 'Unmute microphone' : 'Mute microphone';
  return (
    <button
      type="button"
      className={className}
      aria-pressed={state.isMuted}
      aria-label={label}
      title={label}
      onClick={voice.toggleMute}
    >
      {state.isMuted ? '🔇' : '🔊'}
    </button>
  );
}
