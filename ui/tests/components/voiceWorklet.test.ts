// The voice advisor's audio-thread processors, run as the audio thread runs them: render
// quanta of 128 frames. Playback must join chunks of any size back to back, with no gap and no
// overlap, and fall silent when the queue is empty; capture must post blocks of exactly 4096
// frames, in order.
import { beforeAll, describe, expect, it } from 'vitest';

type Processor = {
  port: { onmessage: ((event: { data: unknown }) => void) | null; posted: Float32Array[] };
  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean;
};
const processors = new Map<string, new () => Processor>();

beforeAll(async () => {
  // The audio thread's globals: a processor base with a message port, and the registry.
  class AudioWorkletProcessor {
    port = {
      onmessage: null,
      posted: [] as Float32Array[],
      postMessage(data: Float32Array) {
        this.posted.push(data);
      },
    };
  }
  Object.assign(globalThis, {
    AudioWorkletProcessor,
    registerProcessor: (name: string, processor: new () => Processor) => processors.set(name, processor),
  });
  // @ts-expect-error plain script for the audio thread
  await import('../../src/assistant/voice/voice-audio.worklet.js');
});

const QUANTUM = 128;
const ramp = (from: number, length: number) => Float32Array.from({ length }, (_, i) => (from + i) / 10000);

function render(processor: Processor, quanta: number): Float32Array {
  const out = new Float32Array(quanta * QUANTUM);
  for (let q = 0; q < quanta; q++) {
    const output = [new Float32Array(QUANTUM).fill(9)];
    processor.process([], [output]);
    out.set(output[0], q * QUANTUM);
  }
  return out;
}

describe('playback queue', () => {
  const chunkings: [situation: string, sizes: number[]][] = [
    ['chunks smaller than a quantum', [50, 50, 50, 50, 56]],
    ['chunks larger than a quantum', [300, 700, 1]],
    ['a burst of exact quanta', [128, 128, 128]],
  ];
  it.each(chunkings)('%s play back to back, then silence', (_situation, sizes) => {
    const playback = new (processors.get('pcm-playback')!)();
    let next = 0;
    for (const size of sizes) {
      playback.port.onmessage!({ data: ramp(next, size) });
      next += size;
    }
    const quanta = Math.ceil(next / QUANTUM) + 2;
    const played = render(playback, quanta);
    expect(Array.from(played.subarray(0, next))).toEqual(Array.from(ramp(0, next)));
    expect(played.subarray(next).every((sample) => sample === 0)).toBe(true);
  });

  it('a chunk arriving after silence plays at once; clear empties the queue', () => {
    const playback = new (processors.get('pcm-playback')!)();
    render(playback, 2);
    playback.port.onmessage!({ data: ramp(0, 200) });
    expect(Array.from(render(playback, 1))).toEqual(Array.from(ramp(0, 128)));
    playback.port.onmessage!({ data: 'clear' });
    expect(render(playback, 1).every((sample) => sample === 0)).toBe(true);
  });
});

describe('capture blocks', () => {
  it('posts 4096-frame blocks in order and keeps the remainder', () => {
    const capture = new (processors.get('pcm-capture')!)();
    const total = 4096 * 2 + 300;
    for (let at = 0; at < total; at += QUANTUM) {
      capture.process([[ramp(at, Math.min(QUANTUM, total - at))]], [[new Float32Array(QUANTUM)]]);
    }
    expect(capture.port.posted.map((block) => block.length)).toEqual([4096, 4096]);
    expect(Array.from(capture.port.posted[1])).toEqual(Array.from(ramp(4096, 4096)));
  });
});
