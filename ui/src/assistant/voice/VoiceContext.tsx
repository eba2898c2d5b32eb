// Hands the shell's one voice controller to the screens that show it.
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { VoiceController, VoiceState } from './voiceController';

export const VoiceContext = createContext<VoiceController | null>(null);

export function useVoice(): { voice: VoiceController; state: VoiceState } {
  const voice = useContext(VoiceContext);
  if (!voice) throw new Error('useVoice needs the shell');
  const state = useSyncExternalStore(voice.subscribe, voice.getState);
  return { voice, state };
}
