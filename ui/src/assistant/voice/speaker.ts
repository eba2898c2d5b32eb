// Playback of the model's voice: 24,000 Hz mono through one queue on the audio thread, so the
// chunks play back to back without gaps however they arrive.
import { appLog } from '../../frame/appLog';
import { voiceAudioWorkletUrl } from './audioWorklet';
import { decodeSpeakerChunk } from './pcm';

export const PLAYBACK_RATE = 24000;

export interface Speaker {
  play(base64: string): void;
  stop(): void;
}

export function createSpeaker(): Speaker {
  const context = new AudioContext({ sampleRate: PLAYBACK_RATE });
  let stopped = false;
  // Chunks that arrive while the processor is loading wait here, in order.
  const waiting: Float32Array[] = [];
  let node: AudioWorkletNode | null = null;

  const ready = context.audioWorklet.addModule(voiceAudioWorkletUrl).then(() => {
    if (stopped) return;
    node = new AudioWorkletNode(context, 'pcm-playback', {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [1],
    });
    node.connect(context.destination);
    for (const samples of waiting.splice(0)) node.port.postMessage(samples, [samples.buffer]);
  });
  ready.catch((error: unknown) => appLog.warn('voice', 'audio playback is unavailable:', String(error)));

  return {
    play(base64: string) {
      if (stopped) return;
      const samples = decodeSpeakerChunk(base64);
      if (context.state === 'suspended') void context.resume().catch(() => undefined);
      if (node) node.port.postMessage(samples, [samples.buffer]);
      else waiting.push(samples);
    },
    stop() {
      if (stopped) return;
      stopped = true;
      waiting.length = 0;
      node?.port.postMessage('clear');
      node?.disconnect();
      void context.close().catch(() => undefined);
    },
  };
}
