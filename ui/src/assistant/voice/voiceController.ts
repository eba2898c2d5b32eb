// The voice advisor's controller: the state the screens show (VoiceState) and the operations
// start, stop and toggleMute. The app shell makes one for the life of the window, so the
// conversation and its transcript go on while the user moves between pages.
import { appLog } from '../../frame/appLog';
import { closeVoiceSession, sendVoiceAudio, startVoiceSession, type VoiceCallbacks } from './liveSession';
import { startMicrophone, type Microphone } from './microphone';
import { createSpeaker, type Speaker } from './speaker';

export type TranscriptRole = 'assistant' | 'tool' | 'user';

export interface TranscriptEntry {
  role: TranscriptRole;
  text: string;
  timestamp: number;
}

export interface VoiceState {
  // The microphone is running and the session was started.
  isActive: boolean;
  // Connecting and starting the microphone.
  isStarting: boolean;
  // Microphone audio is not sent.
  isMuted: boolean;
  // A tool call is running.
  isThinking: boolean;
  transcript: readonly TranscriptEntry[];
  // What the user is saying now, as the model heard it.
  currentUserSpeech: string;
  activeTool: string | null;
  // The latest error since the last start, for the controls that show no transcript.
  lastError: string | null;
}

// Assistant text arriving in pieces becomes one transcript entry after a pause this long.
export const AGENT_TEXT_PAUSE_MS = 1500;

const IDLE: VoiceState = {
  isActive: false,
  isStarting: false,
  isMuted: false,
  isThinking: false,
  transcript: [],
  currentUserSpeech: '',
  activeTool: null,
  lastError: null,
};

export class VoiceController {
  private state: VoiceState = IDLE;
  private readonly listeners = new Set<() => void>();
  private speaker: Speaker | null = null;
  private microphone: Microphone | null = null;
  private pendingAgentText = '';
  private flushTimer: number | undefined;
  // Bumped by every stop: a start that was overtaken by a stop undoes what it made.
  private generation = 0;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): VoiceState => this.state;

  private update(patch: Partial<VoiceState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  private add(role: TranscriptRole, text: string): void {
    this.update({ transcript: [...this.state.transcript, { role, text, timestamp: Date.now() }] });
  }

  // Pending assistant text becomes one entry.
  private flushAgentText(): void {
    window.clearTimeout(this.flushTimer);
    this.flushTimer = undefined;
    const text = this.pendingAgentText.trim();
    this.pendingAgentText = '';
    if (text) this.add('assistant', text);
  }

  // What the user said becomes an entry once the model answers.
  private commitUserSpeech(): void {
    const text = this.state.currentUserSpeech.trim();
    if (text) this.add('user', text);
    if (this.state.currentUserSpeech) this.update({ currentUserSpeech: '' });
  }

  private readonly callbacks: VoiceCallbacks = {
    onUserTranscript: (text) => {
      if (!text.trim() && !this.state.currentUserSpeech) return;
      this.flushAgentText();
      this.update({ currentUserSpeech: this.state.currentUserSpeech + text });
    },
    onAgentText: (text) => {
      this.commitUserSpeech();
      this.pendingAgentText += text;
      window.clearTimeout(this.flushTimer);
      this.flushTimer = window.setTimeout(() => this.flushAgentText(), AGENT_TEXT_PAUSE_MS);
    },
    onAgentAudioChunk: (base64) => this.speaker?.play(base64),
    onToolCallStart: (name) => {
      this.commitUserSpeech();
      this.flushAgentText();
      this.update({ activeTool: name, isThinking: true });
    },
    onToolCallEnd: (name, message) => {
      this.update({ activeTool: null, isThinking: false });
      this.add('tool', `${name}: ${message}`);
    },
    onTurnComplete: () => {
      this.commitUserSpeech();
      this.flushAgentText();
      this.update({ isThinking: false });
    },
    onError: (text) => {
      appLog.warn('voice', 'Gemini error:', text);
      this.flushAgentText();
      this.add('assistant', `Error: ${text}`);
      this.update({ lastError: text });
    },
    onEnded: () => {
      // The connection is gone: the microphone stops rather than record for nobody.
      if (this.state.isActive || this.state.isStarting) this.release();
    },
  };

  start = async (): Promise<void> => {
    if (this.state.isStarting || this.state.isActive) return;
    const generation = this.generation;
    this.update({ isStarting: true, lastError: null });
    const speaker = createSpeaker();
    this.speaker = speaker;
    const started = await startVoiceSession(this.callbacks);
    if (!started || generation !== this.generation) {
      speaker.stop();
      if (this.speaker === speaker) this.speaker = null;
      if (started) closeVoiceSession();
      if (generation === this.generation) this.update({ isStarting: false });
      return;
    }
    let microphone: Microphone;
    try {
      microphone = await startMicrophone((chunk) => {
        if (!this.state.isMuted) sendVoiceAudio(chunk);
      });
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error);
      appLog.warn('voice', 'Failed to start audio streamer, closing Gemini session:', text);
      appLog.warn('voice', 'Failed to start voice session:', text);
      if (generation !== this.generation) return;
      this.release();
      this.callbacks.onError(text);
      return;
    }
    if (generation !== this.generation) {
      microphone.stop();
      return;
    }
    this.microphone = microphone;
    this.update({ isStarting: false, isActive: true });
  };

  // Ends the conversation (also one still connecting); the transcript stays.
  stop = (): void => {
    this.commitUserSpeech();
    this.flushAgentText();
    this.release();
  };

  private release(): void {
    this.generation++;
    this.microphone?.stop();
    this.microphone = null;
    this.speaker?.stop();
    this.speaker = null;
    closeVoiceSession();
    this.update({ isActive: false, isStarting: false, isThinking: false, activeTool: null, currentUserSpeech: '' });
  }

  toggleMute = (): void => this.update({ isMuted: !this.state.isMuted });

  // The shortcut and the floating control's one button.
  toggle = (): void => {
    if (this.state.isActive || this.state.isStarting) this.stop();
    else void this.start();
  };
}
