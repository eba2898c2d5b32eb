// Where the voice advisor's audio processors live: a file of the page's own origin, so the
// security policy's script-src 'self' admits it.
export const voiceAudioWorkletUrl = new URL('./voice-audio.worklet.js', import.meta.url).href;
