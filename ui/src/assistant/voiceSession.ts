// The voice session's entry point for the shell (the shortcut and the floating control). The
// live session arrives with the voice work; until then a toggle only says so in the log.
import { appLog } from '../frame/appLog';

export const VOICE_NOT_AVAILABLE = 'Voice advisor is not available yet';

export function voiceSessionAvailable(): boolean {
  return false;
}

export function toggleVoiceSession(): void {
  appLog.info('app', VOICE_NOT_AVAILABLE);
}
