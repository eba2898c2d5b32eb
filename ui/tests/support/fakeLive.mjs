// A stand-in for the Gemini Live service on loopback: it answers the client's setup, records
// every message the page sends, and lets a test speak, transcribe, call tools and drop the line.
import { WebSocketServer } from 'ws';

export function pcm16Tone(rate, seconds, frequency = 440, amplitude = 0.3) {
  const frames = Math.round(rate * seconds);
  const bytes = Buffer.alloc(frames * 2);
  for (let i = 0; i < frames; i++) {
    bytes.writeInt16LE(Math.round(Math.sin((2 * Math.PI * frequency * i) / rate) * amplitude * 32767), i * 2);
  }
  return bytes;
}

// A mono 16-bit WAV file, for Chromium's fake microphone.
export function wavFile(rate, seconds) {
  const pcm = pcm16Tone(rate, seconds);
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + pcm.length, 4);
  header.write('WAVE', 8);
  header.write('fmt ', 12);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(pcm.length, 40);
  return Buffer.concat([header, pcm]);
}

export async function startFakeLive() {
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await new Promise((resolve) => server.once('listening', resolve));
  const connections = [];
  const waiters = [];
  // While true, a setup is recorded but not answered (a service that does not respond).
  const behaviour = { holdSetup: false };

  const check = () => {
    for (const waiter of [...waiters]) {
      const found = waiter.find();
      if (found !== undefined) {
        waiters.splice(waiters.indexOf(waiter), 1);
        clearTimeout(waiter.timer);
        waiter.resolve(found);
      }
    }
  };

  server.on('connection', (socket, request) => {
    const connection = { socket, path: request.url, messages: [], closed: false };
    connections.push(connection);
    socket.on('message', (data) => {
      const message = JSON.parse(String(data));
      connection.messages.push(message);
      if (message.setup && !behaviour.holdSetup) socket.send(JSON.stringify({ setupComplete: {} }));
      check();
    });
    socket.on('close', () => {
      connection.closed = true;
      check();
    });
    check();
  });

  const send = (connection, message) => connection.socket.send(JSON.stringify(message));
  return {
    url: `ws://127.0.0.1:${server.address().port}`,
    connections,
    behaviour,
    completeSetup: (connection) => connection.socket.send(JSON.stringify({ setupComplete: {} })),
    // Resolves with find()'s first defined answer, checked after every event.
    waitFor(find, what, timeoutMs = 15_000) {
      const found = find();
      if (found !== undefined) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const waiter = { find, resolve };
        waiter.timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(waiter), 1);
          reject(new Error(`the fake live service waited in vain for ${what}`));
        }, timeoutMs);
        waiters.push(waiter);
      });
    },
    audioChunks: (connection) => connection.messages.filter((m) => m.realtimeInput?.audio),
    heard: (connection, text) => send(connection, { serverContent: { inputTranscription: { text } } }),
    says: (connection, text) => send(connection, { serverContent: { outputTranscription: { text } } }),
    speaks: (connection, pcm) =>
      send(connection, {
        serverContent: {
          modelTurn: { parts: [{ inlineData: { mimeType: 'audio/pcm;rate=24000', data: pcm.toString('base64') } }] },
        },
      }),
    turnComplete: (connection) => send(connection, { serverContent: { turnComplete: true } }),
    callsTools: (connection, functionCalls) => send(connection, { toolCall: { functionCalls } }),
    drop: (connection) => connection.socket.terminate(),
    stop: () =>
      new Promise((resolve) => {
        for (const client of server.clients) client.terminate();
        server.close(resolve);
      }),
  };
}
