// 16-bit little-endian PCM as the live model speaks it, base64-encoded both ways: microphone
// samples (floats from -1 to 1) go out as integers, the model's integers come back as floats.

// Each sample is clamped to [-1, 1]; negative samples scale by 32768, the others by 32767, so
// both ends of the range are reached and none overflow.
export function floatsToPcm16(samples: Float32Array): Uint8Array {
  const bytes = new Uint8Array(samples.length * 2);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < samples.length; i++) {
    const sample = Math.max(-1, Math.min(1, samples[i]));
    view.setInt16(i * 2, sample < 0 ? Math.round(sample * 32768) : Math.round(sample * 32767), true);
  }
  return bytes;
}

// Each 16-bit sample divided by 32768. A trailing odd byte is not a sample and is ignored.
export function pcm16ToFloats(bytes: Uint8Array): Float32Array {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const samples = new Float32Array(Math.floor(bytes.byteLength / 2));
  for (let i = 0; i < samples.length; i++) samples[i] = view.getInt16(i * 2, true) / 32768;
  return samples;
}

export function bytesToBase64(bytes: Uint8Array): string {
  let text = '';
  const step = 0x8000;
  for (let i = 0; i < bytes.length; i += step) text += String.fromCharCode(...bytes.subarray(i, i + step));
  return btoa(text);
}

export function base64ToBytes(base64: string): Uint8Array {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

export const encodeMicrophoneChunk = (samples: Float32Array) => bytesToBase64(floatsToPcm16(samples));
export const decodeSpeakerChunk = (base64: string) => pcm16ToFloats(base64ToBytes(base64));
