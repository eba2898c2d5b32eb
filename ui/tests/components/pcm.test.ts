// The voice advisor's audio encoding: microphone floats to 16-bit PCM and back, at the edges
// of the range where clamping and the asymmetric scale matter.
import { describe, expect, it } from 'vitest';
import {
  base64ToBytes,
  bytesToBase64,
  decodeSpeakerChunk,
  encodeMicrophoneChunk,
  floatsToPcm16,
  pcm16ToFloats,
} from '../../src/assistant/voice/pcm';

const cases: [situation: string, sample: number, integer: number][] = [
  ['full positive scale', 1, 32767],
  ['full negative scale', -1, -32768],
  ['above the range is clamped', 1.7, 32767],
  ['below the range is clamped', -3, -32768],
  ['silence', 0, 0],
  ['half positive', 0.5, 16384],
  ['half negative', -0.5, -16384],
];

describe('16-bit PCM', () => {
  it.each(cases)('%s', (_situation, sample, integer) => {
    const bytes = floatsToPcm16(new Float32Array([sample]));
    expect(new DataView(bytes.buffer).getInt16(0, true)).toBe(integer);
  });

  it('round-trips a block through base64 as little-endian samples', () => {
    const block = new Float32Array(4096).map((_, i) => Math.sin(i / 10) * 0.8);
    const base64 = encodeMicrophoneChunk(block);
    expect(base64ToBytes(base64).length).toBe(8192);
    const back = decodeSpeakerChunk(base64);
    expect(back.length).toBe(4096);
    back.forEach((value, i) => expect(Math.abs(value - block[i])).toBeLessThan(1 / 16384));
    expect(bytesToBase64(new Uint8Array([0x01, 0x80]))).toBe('AYA=');
    expect(pcm16ToFloats(new Uint8Array([0x00, 0x80, 0x7f]))).toEqual(new Float32Array([-1]));
  });
});
