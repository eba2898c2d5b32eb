// Microphone capture for the voice advisor: mono audio at 16,000 Hz in blocks of 4096 frames
// (256 ms), each handed over as base64 16-bit PCM as soon as it is full.
import { voiceAudioWorkletUrl } from './audioWorklet';
import { encodeMicrophoneChunk } from './pcm';

export const MICROPHONE_DENIED =
  'Microphone permission denied. Please allow microphone access in your browser settings.';
export const MICROPHONE_MISSING = 'No microphone found. Please connect a microphone and try again.';
export const CAPTURE_RATE = 16000;

export interface Microphone {
  stop(): void;
}

function errorName(error: unknown): string {
  return error instanceof DOMException || error instanceof Error ? error.name : '';
}

export async function startMicrophone(onChunk: (base64: string) => void): Promise<Microphone> {
  const context = new AudioContext({ sampleRate: CAPTURE_RATE });
  let stream: MediaStream;
  try {
    if (!navigator.mediaDevices?.getUserMedia) throw new DOMException('no media devices', 'NotFoundError');
    stream = await navigator.mediaDevices.getUserMedia({ audio: true, video: false });
  } catch (error) {
    void context.close().catch(() => undefined);
    const name = errorName(error);
    if (name === 'NotAllowedError' || name === 'SecurityError') throw new Error(MICROPHONE_DENIED);
    if (name === 'NotFoundError') throw new Error(MICROPHONE_MISSING);
    throw error;
  }

  const stopTracks = () => stream.getTracks().forEach((track) => track.stop());
  let node: AudioWorkletNode;
  let source: MediaStreamAudioSourceNode;
  try {
    await context.audioWorklet.addModule(voiceAudioWorkletUrl);
    source = context.createMediaStreamSource(stream);
    node = new AudioWorkletNode(context, 'pcm-capture', {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [1],
    });
    node.port.onmessage = (event: MessageEvent<Float32Array>) => onChunk(encodeMicrophoneChunk(event.data));
    source.connect(node);
    // Connected to the output (it writes silence) so the graph keeps pulling it.
    node.connect(context.destination);
    if (context.state === 'suspended') await context.resume();
  } catch (error) {
    stopTracks();
    void context.close().catch(() => undefined);
    throw error;
  }

  return {
    stop() {
      stopTracks();
      node.port.onmessage = null;
      try {
        source.disconnect();
        node.disconnect();
      } catch {
        // already detached
      }
      void context.close().catch(() => undefined);
    },
  };
}
