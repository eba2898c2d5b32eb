// The one live conversation with the Gemini Live model. At most one session is open (one
// slot); it is opened with the user's Gemini key and the configured model and voice, is told
// the voice advisor prompt and every assistant tool, and reports what the model says, speaks
// and calls through the callbacks. Each tool call runs at once through the host's dispatcher;
// its result goes back to the model masked.
import type { FunctionCall, FunctionDeclaration, LiveServerMessage, Session } from '@google/genai';
import { invoke, type Json } from '../../bridge';
import { appLog } from '../../frame/appLog';
import { loadAppConfig } from '../../frame/appConfig';
import { VOICE_ADVISOR_PROMPT, VOICE_GREETING } from './voicePrompt';

export const VOICE_AUDIO_MIME = 'audio/pcm;rate=16000';
export const DEFAULT_LIVE_MODEL = 'gemini-3.1-flash-live-preview';
export const DEFAULT_LIVE_VOICE = 'Zephyr';
export const KEY_MISSING =
  'Gemini API key is missing. Enter your Gemini API key in Settings, under Voice Advisor (Gemini Live), then try again.';
export const CONSENT_DECLINED =
  'The voice advisor is off because AI features were declined. Allow AI features in Settings to talk with Zeru.';
export const CONSENT_UNANSWERED =
  'The voice advisor needs your agreement to AI features first. Answer the AI consent question, then try again.';
export const CONNECTION_TIMED_OUT = 'Voice session connection timed out';
export const DISCONNECTED = 'Voice session disconnected';
export const CONNECT_TIMEOUT_MS = 15_000;

export interface VoiceCallbacks {
  onUserTranscript(text: string): void;
  onAgentText(text: string): void;
  onAgentAudioChunk(base64: string): void;
  onToolCallStart(name: string): void;
  onToolCallEnd(name: string, message: string): void;
  onTurnComplete(): void;
  onError(text: string): void;
  // The session ended without the user asking (a server close or a connection error).
  onEnded(): void;
}

interface ToolResult {
  success: boolean;
  message: string;
  data?: Json;
}

// One connection: whether the user asked to close it travels with it, so the close of an old
// session never touches a newer one.
interface Connection {
  session: Session | null;
  closedByUser: boolean;
  ended: boolean;
}

let slot: Connection | null = null;
let opening = false;

export function voiceSessionOpen(): boolean {
  return slot !== null && slot.session !== null;
}

// The SDK's base address is http(s); it turns it into ws(s) itself.
function clientBaseUrl(endpoint: string): string {
  return endpoint.replace(/^ws:/, 'http:').replace(/^wss:/, 'https:');
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  if (error && typeof error === 'object' && 'message' in error && typeof error.message === 'string')
    return error.message;
  return String(error);
}

async function runTool(call: FunctionCall, callbacks: VoiceCallbacks): Promise<ToolResult> {
  const name = call.name ?? '';
  const args = (call.args ?? {}) as Record<string, unknown>;
  try {
    // Masked by the host before it comes back: this is what the model may see.
    return await invoke('execute_assistant_tool', { name, args, masked: true });
  } catch (error) {
    const message = `Tool ${name} failed: ${errorText(error)}`;
    callbacks.onError(message);
    const failure: ToolResult = { success: false, message };
    try {
      return (await invoke('redact_pii', { value: failure as unknown as Json })) as unknown as ToolResult;
    } catch {
      return { success: false, message: `Tool ${name} failed.` };
    }
  }
}

async function handleMessage(
  message: LiveServerMessage,
  connection: Connection,
  ready: Promise<Session>,
  callbacks: VoiceCallbacks,
): Promise<void> {
  const content = message.serverContent;
  const heard = content?.inputTranscription?.text;
  if (heard) callbacks.onUserTranscript(heard);
  const spoken = content?.outputTranscription?.text;
  if (spoken) callbacks.onAgentText(spoken);
  for (const part of content?.modelTurn?.parts ?? []) {
    if (part.inlineData?.data) callbacks.onAgentAudioChunk(part.inlineData.data);
    else if (part.text && !part.thought) callbacks.onAgentText(part.text);
  }
  for (const call of message.toolCall?.functionCalls ?? []) {
    const name = call.name ?? '';
    callbacks.onToolCallStart(name);
    const result = await runTool(call, callbacks);
    callbacks.onToolCallEnd(name, result.message);
    try {
      if (connection.ended) throw new Error('the session is closed');
      const session = await ready;
      session.sendToolResponse({
        functionResponses: [{ id: call.id, name, response: result as unknown as Record<string, unknown> }],
      });
    } catch (error) {
      callbacks.onError(`Failed to send tool response: ${errorText(error)}`);
    }
  }
  if (content?.turnComplete) callbacks.onTurnComplete();
}

// Opens the session. True once the live connection is established; false when the start was
// refused (consent, key) or a session is already open or being opened.
export async function startVoiceSession(callbacks: VoiceCallbacks): Promise<boolean> {
  if (slot || opening) return false;
  opening = true;
  try {
    const config = await loadAppConfig();
    if (config.aiConsentGiven !== true) {
      callbacks.onError(config.aiConsentGiven === false ? CONSENT_DECLINED : CONSENT_UNANSWERED);
      return false;
    }
    const apiKey = typeof config.geminiApiKey === 'string' ? config.geminiApiKey.trim() : '';
    if (!apiKey) {
      callbacks.onError(KEY_MISSING);
      return false;
    }
    const model =
      typeof config.geminiModel === 'string' && config.geminiModel.trim()
        ? config.geminiModel.trim()
        : DEFAULT_LIVE_MODEL;
    const voice =
      typeof config.geminiVoice === 'string' && config.geminiVoice ? config.geminiVoice : DEFAULT_LIVE_VOICE;
    const [endpoint, declarations] = await Promise.all([
      invoke('gemini_live_endpoint'),
      invoke('assistant_tool_declarations'),
    ]);

    const connection: Connection = { session: null, closedByUser: false, ended: false };
    slot = connection;
    const timer = window.setTimeout(() => {
      if (!connection.session && !connection.ended) callbacks.onError(CONNECTION_TIMED_OUT);
    }, CONNECT_TIMEOUT_MS);
    const end = () => {
      window.clearTimeout(timer);
      connection.ended = true;
      if (slot === connection) slot = null;
    };

    let resolveReady: (session: Session) => void = () => undefined;
    const ready = new Promise<Session>((resolve) => (resolveReady = resolve));
    // Messages are handled one after another, in the order they arrived.
    let handling = Promise.resolve();

    // The client library is loaded the first time a conversation starts.
    const { GoogleGenAI, Modality } = await import('@google/genai');
    const client = new GoogleGenAI({ apiKey, httpOptions: { baseUrl: clientBaseUrl(endpoint) } });
    try {
      const session = await client.live.connect({
        model,
        config: {
          responseModalities: [Modality.AUDIO],
          speechConfig: { voiceConfig: { prebuiltVoiceConfig: { voiceName: voice } } },
          systemInstruction: VOICE_ADVISOR_PROMPT,
          tools: [{ functionDeclarations: declarations as unknown as FunctionDeclaration[] }],
          inputAudioTranscription: {},
          outputAudioTranscription: {},
        },
        callbacks: {
          // The timer runs on until the service has answered the setup: an open socket that never
          // answers is no connection.
          onopen: () => appLog.info('voice', 'Gemini Live session opened'),
          onmessage: (message) => {
            handling = handling
              .then(() => handleMessage(message, connection, ready, callbacks))
              .catch((error: unknown) => appLog.warn('voice', 'handling a live message failed:', errorText(error)));
          },
          onerror: (event) => {
            const wasOpen = !connection.ended;
            end();
            // A bare socket error carries no text; the close that follows reports it.
            const text = typeof event?.message === 'string' ? event.message : '';
            if (text && wasOpen) callbacks.onError(text);
            appLog.warn('voice', 'live connection error', text || 'no detail');
          },
          onclose: (event) => {
            end();
            if (!connection.closedByUser) {
              appLog.warn('voice', 'live connection closed', { code: event?.code, reason: event?.reason });
              callbacks.onError(DISCONNECTED);
              callbacks.onEnded();
            }
          },
        },
      });
      if (connection.ended) {
        // Stopped or dropped while the connection was being set up.
        try {
          session.close();
        } catch {
          // already closed
        }
        return false;
      }
      window.clearTimeout(timer);
      connection.session = session;
      resolveReady(session);
      session.sendRealtimeInput({ text: VOICE_GREETING });
      return true;
    } catch (error) {
      end();
      appLog.warn('voice', 'connecting the live session failed:', errorText(error));
      return false;
    }
  } finally {
    opening = false;
  }
}

// Sends one microphone chunk; nothing happens when no session is open.
export function sendVoiceAudio(base64: string): void {
  const session = slot?.session;
  if (!session) return;
  try {
    session.sendRealtimeInput({ audio: { data: base64, mimeType: VOICE_AUDIO_MIME } });
  } catch {
    // The socket is closing; its close event reports the end.
  }
}

// Closes the session at the user's request: no disconnection is reported for it.
export function closeVoiceSession(): void {
  const connection = slot;
  slot = null;
  if (!connection) return;
  connection.closedByUser = true;
  connection.ended = true;
  try {
    connection.session?.close();
  } catch {
    // already closed
  }
}
