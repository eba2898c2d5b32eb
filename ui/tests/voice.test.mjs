// The voice advisor in browser mode against a stand-in Gemini Live service on loopback, with
// Chromium's fake microphone playing a tone: the session's setup, the greeting, microphone
// audio, transcripts, a tool round trip with a masked result, mute, a page change, stop, a
// dropped connection and the refusals (no key, consent declined, microphone refused).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, onboardedConfig, openPage, screenshotPath, startSession } from './support/ombrel.mjs';
import { pcm16Tone, startFakeLive, wavFile } from './support/fakeLive.mjs';

const GREETING =
  'Please greet the user and introduce yourself as Zeru, their tax advisor. Ask how you can help them today.';
const SSN = '123-45-6789';

let live;
let session;
let microphoneArgs;
let toneFolder;

before(async () => {
  // Chromium's fake microphone plays a tone from a file.
  toneFolder = mkdtempSync(join(tmpdir(), 'ombrel-tone-'));
  const wav = join(toneFolder, 'tone.wav');
  writeFileSync(wav, wavFile(16000, 2));
  microphoneArgs = [
    '--use-fake-device-for-media-stream',
    `--use-file-for-fake-audio-capture=${wav}`,
    '--autoplay-policy=no-user-gesture-required',
  ];
  live = await startFakeLive();
  session = await startSession({
    prefix: 'ombrel-voice-',
    config: (home) => ({ ...onboardedConfig(home), aiConsentGiven: true, aiConsentProvider: 'claude-cli' }),
    documents: { taxpayer: { taxYear: 2025, filingStatus: 'single' } },
    prepare: ({ env, data }) => {
      // The assistant's checklist is the one of the current calendar year.
      writeFileSync(
        join(data, `${new Date().getFullYear()}-checklist.md`),
        [
          '# Tax Document Checklist',
          '',
          '## W-2 Employment Income',
          '- [x] W-2 from Acme Corp',
          `- [ ] W-2 from Beta LLC (employee SSN ${SSN})`,
          '',
        ].join('\n'),
      );
      env.OMBREL_GEMINI_LIVE_URL = live.url;
    },
    browserArgs: [...microphoneArgs, '--use-fake-ui-for-media-stream'],
  });
  await session.invoke('set_app_config_value', { key: 'geminiApiKey', value: 'test-gemini-key' });
});

after(async () => {
  await session?.stop();
  await live?.stop();
  if (toneFolder) rmSync(toneFolder, { recursive: true, force: true });
});

async function openApp(theme = 'light', browser = session.browser) {
  const opened = await openPage(browser, session.server.origin, { colorScheme: theme });
  await opened.page.goto(session.server.address);
  await opened.page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  // The page's event stream is open once the shell is up; give it a moment to subscribe.
  await opened.page.waitForTimeout(500);
  return opened;
}

const nav = (page, name) => page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name });
const transcript = (page) => page.getByRole('log', { name: 'Conversation with Zeru' });

async function newConnection(count) {
  return live.waitFor(() => live.connections[count], `connection ${count + 1}`);
}

test('a conversation: setup, greeting, audio, a masked tool round trip, mute, a page change and stop', async () => {
  const { page, outside } = await openApp();
  await nav(page, 'Voice Advisor').click();
  await page.getByRole('heading', { name: 'Tax Advisor — Zeru' }).waitFor();
  await page.getByText('Start a conversation with Zeru').waitFor();
  await page.getByText('Your AI tax advisor will help you gather all required documents').waitFor();
  await page.getByText('Click the mic to start a conversation').waitFor();
  await page.screenshot({ path: screenshotPath('voice-empty.png') });

  // The page may reach this run's live endpoint and no other.
  const policy = await page.evaluate(
    () => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
  );
  assert.ok(policy.endsWith(` ${live.url}`), policy);
  assert.ok(!policy.includes('generativelanguage'), policy);

  // Pressing start twice quickly opens one session.
  const before = live.connections.length;
  await page.getByRole('button', { name: 'Start conversation' }).dblclick();
  const connection = await newConnection(before);
  assert.match(connection.path, /BidiGenerateContent\?key=test-gemini-key$/);

  const setup = await live.waitFor(() => connection.messages.find((m) => m.setup)?.setup, 'the setup');
  assert.equal(setup.model, 'models/gemini-3.1-flash-live-preview');
  assert.deepEqual(setup.generationConfig.responseModalities, ['AUDIO']);
  assert.equal(setup.generationConfig.speechConfig.voiceConfig.prebuiltVoiceConfig.voiceName, 'Zephyr');
  assert.match(setup.systemInstruction.parts[0].text, /^You are Zeru, a professional tax advisor/);
  assert.equal(setup.tools.length, 1);
  assert.equal(setup.tools[0].functionDeclarations.length, 26);
  assert.equal(setup.tools[0].functionDeclarations[1].name, 'get_checklist_status');
  assert.deepEqual(setup.inputAudioTranscription, {});
  assert.deepEqual(setup.outputAudioTranscription, {});
  await live.waitFor(() => connection.messages.find((m) => m.realtimeInput?.text === GREETING), 'the greeting');

  await page.getByText('Listening...').waitFor();
  await page.getByText('Recording').waitFor();

  // The fake microphone's tone arrives in blocks of 4096 frames of 16-bit PCM at 16 kHz.
  const [first] = await live.waitFor(() => {
    const chunks = live.audioChunks(connection);
    return chunks.length >= 2 ? chunks : undefined;
  }, 'microphone audio');
  assert.equal(first.realtimeInput.audio.mimeType, 'audio/pcm;rate=16000');
  const pcm = Buffer.from(first.realtimeInput.audio.data, 'base64');
  assert.equal(pcm.length, 4096 * 2);

  // The model speaks in pieces: one assistant entry; its audio plays.
  live.says(connection, "Hi, I'm Zeru,");
  live.says(connection, ' your tax advisor.');
  live.speaks(connection, pcm16Tone(24000, 0.3));
  live.turnComplete(connection);
  await transcript(page).getByText("Hi, I'm Zeru, your tax advisor.", { exact: true }).waitFor();

  // What the user says between two pieces of the model's speech splits it into two entries.
  live.says(connection, 'Shall we start');
  live.heard(connection, 'Yes');
  live.says(connection, 'Great.');
  live.turnComplete(connection);
  await transcript(page).getByText('Great.', { exact: true }).waitFor();
  await transcript(page).getByText('Shall we start', { exact: true }).waitFor();
  await transcript(page).getByText('Yes', { exact: true }).waitFor();

  // The user's words as heard, then three tool calls in one message, answered one by one in
  // order and masked; an unknown tool still gets its answer.
  live.heard(connection, 'How far along');
  live.heard(connection, ' is my checklist?');
  await transcript(page).getByText('How far along is my checklist?', { exact: true }).waitFor();
  live.callsTools(connection, [
    { id: 'call-1', name: 'get_checklist_status', args: {} },
    { id: 'call-2', name: 'get_checklist_status', args: { section: 'income' } },
    { id: 'call-x', name: 'no_such_tool' },
  ]);
  const responses = await live.waitFor(() => {
    const sent = connection.messages.filter((m) => m.toolResponse);
    return sent.length >= 3 ? sent.map((m) => m.toolResponse.functionResponses) : undefined;
  }, 'three tool responses');
  assert.deepEqual(
    responses.map((list) => list.map((r) => [r.id, r.name, r.response.success])),
    [
      [['call-1', 'get_checklist_status', true]],
      [['call-2', 'get_checklist_status', true]],
      [['call-x', 'no_such_tool', false]],
    ],
  );
  assert.equal(responses[2][0].response.message, 'Unknown tool: no_such_tool');
  await transcript(page).getByText('no_such_tool: Unknown tool: no_such_tool', { exact: true }).waitFor();
  const sentText = JSON.stringify(responses);
  assert.ok(!sentText.includes(SSN), 'the social security number reached the model');
  assert.ok(sentText.includes('XXX-XX-6789'), sentText);
  assert.match(responses[1][0].response.message, /^W-2 Employment Income: 1\/2 complete/);
  await transcript(page)
    .getByText(/^get_checklist_status: W-2 Employment Income: 1\/2 complete/)
    .waitFor();
  live.says(connection, 'You have one of two W-2s so far.');
  live.turnComplete(connection);
  await transcript(page).getByText('You have one of two W-2s so far.').waitFor();
  const userBubble = transcript(page).locator('.voice-user', { hasText: 'How far along is my checklist?' });
  assert.equal(await userBubble.count(), 1);
  await page.screenshot({ path: screenshotPath('voice-conversation.png') });

  // Muting stops the outgoing audio at once; unmuting lets it flow again.
  await page.getByRole('button', { name: 'Mute microphone' }).click();
  await page.getByRole('button', { name: 'Unmute microphone' }).waitFor();
  const muted = live.audioChunks(connection).length;
  await page.waitForTimeout(1000);
  assert.equal(live.audioChunks(connection).length, muted, 'audio was sent while muted');
  await page.getByRole('button', { name: 'Unmute microphone' }).click();
  await live.waitFor(() => (live.audioChunks(connection).length > muted ? true : undefined), 'audio after unmuting');

  // Another page: the conversation goes on, shown by the floating control.
  await nav(page, 'Checklist').click();
  await page.getByRole('button', { name: 'Stop voice advisor' }).waitFor();
  live.heard(connection, 'Are you still there?');
  await page.locator('.voice-control').getByText('Are you still there?').waitFor();
  // With the chat panel open the control moves beside it and can still be pressed.
  await page.keyboard.press('Control+j');
  await page.getByRole('button', { name: 'Stop voice advisor' }).click({ trial: true, timeout: 2000 });
  await page.screenshot({ path: screenshotPath('voice-floating.png') });
  await page.keyboard.press('Control+j');
  // The model sends the user back to the voice page with a tool.
  live.callsTools(connection, [{ id: 'call-3', name: 'navigate_to', args: { page: 'voice' } }]);
  await page.getByRole('heading', { name: 'Tax Advisor — Zeru' }).waitFor();
  await transcript(page).getByText("Hi, I'm Zeru, your tax advisor.", { exact: true }).waitFor();
  await transcript(page).getByText('Are you still there?', { exact: true }).waitFor();
  assert.equal(live.connections.length, before + 1);
  assert.equal(connection.closed, false);

  await page.getByRole('button', { name: 'Stop conversation' }).click();
  await live.waitFor(() => (connection.closed ? true : undefined), 'the close');
  await page.getByText('Click the mic to start a conversation').waitFor();
  await page.waitForTimeout(500);
  assert.equal(await transcript(page).getByText('Voice session disconnected').count(), 0);

  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(outside, []);
  await page.close();
});

test('Ctrl+Shift+V starts the advisor anywhere; a dropped connection is reported and the microphone stops', async () => {
  const { page } = await openApp('dark');
  const before = live.connections.length;
  await page.keyboard.press('Control+Shift+V');
  const connection = await newConnection(before);
  await page.getByRole('button', { name: 'Stop voice advisor' }).waitFor();
  await live.waitFor(() => (live.audioChunks(connection).length > 0 ? true : undefined), 'microphone audio');

  live.drop(connection);
  await page.locator('.voice-control').getByRole('alert').getByText('Voice session disconnected').waitFor();
  await page.getByRole('button', { name: 'Start voice advisor' }).waitFor();
  await page.screenshot({ path: screenshotPath('voice-dropped-floating-dark.png') });
  await nav(page, 'Voice Advisor').click();
  await transcript(page).getByText('Error: Voice session disconnected', { exact: true }).waitFor();
  await page.getByText('Click the mic to start a conversation').waitFor();
  await page.screenshot({ path: screenshotPath('voice-dropped-dark.png') });
  await page.close();
});

const REFUSALS = [
  {
    situation: 'no Gemini key',
    key: 'geminiApiKey',
    value: '',
    restore: 'test-gemini-key',
    shown:
      'Error: Gemini API key is missing. Enter your Gemini API key in Settings, under Voice Advisor (Gemini Live), then try again.',
  },
  {
    situation: 'AI consent declined',
    key: 'aiConsentGiven',
    value: false,
    restore: true,
    shown:
      'Error: The voice advisor is off because AI features were declined. Allow AI features in Settings to talk with Zeru.',
  },
];

for (const refusal of REFUSALS) {
  test(`with ${refusal.situation} the advisor does not connect and says why`, async () => {
    await session.invoke('set_app_config_value', { key: refusal.key, value: refusal.value });
    try {
      const { page } = await openApp();
      const before = live.connections.length;
      await nav(page, 'Voice Advisor').click();
      await page.getByRole('button', { name: 'Start conversation' }).click();
      await transcript(page).getByText(refusal.shown, { exact: true }).waitFor();
      await page.getByText('Click the mic to start a conversation').waitFor();
      assert.equal(await page.getByText('Recording').count(), 0);
      assert.equal(live.connections.length, before);
      await page.close();
    } finally {
      await session.invoke('set_app_config_value', { key: refusal.key, value: refusal.restore });
    }
  });
}

test('a refused microphone is shown and the session it opened is closed without a disconnection error', async () => {
  const refusing = await launchBrowser([...microphoneArgs, '--deny-permission-prompts']);
  try {
    const { page } = await openApp('light', refusing);
    const before = live.connections.length;
    await nav(page, 'Voice Advisor').click();
    await page.getByRole('button', { name: 'Start conversation' }).click();
    await transcript(page)
      .getByText('Error: Microphone permission denied. Please allow microphone access in your browser settings.', {
        exact: true,
      })
      .waitFor();
    const connection = await newConnection(before);
    await live.waitFor(() => (connection.closed ? true : undefined), 'the close');
    await page.getByText('Click the mic to start a conversation').waitFor();
    await page.waitForTimeout(300);
    assert.equal(await transcript(page).getByText('Voice session disconnected').count(), 0);
    await page.screenshot({ path: screenshotPath('voice-microphone-refused.png') });
  } finally {
    await refusing.close();
  }
});

test('a service that does not answer within 15 seconds is reported; its late answer is still used', async () => {
  live.behaviour.holdSetup = true;
  try {
    const { page } = await openApp();
    await nav(page, 'Voice Advisor').click();
    const before = live.connections.length;
    await page.getByRole('button', { name: 'Start conversation' }).click();
    const connection = await newConnection(before);
    await transcript(page)
      .getByText('Error: Voice session connection timed out', { exact: true })
      .waitFor({ timeout: 25_000 });
    await page.screenshot({ path: screenshotPath('voice-timed-out.png') });
    live.completeSetup(connection);
    await page.getByText('Listening...').waitFor();
    await live.waitFor(() => connection.messages.find((m) => m.realtimeInput?.text === GREETING), 'the greeting');
    await page.getByRole('button', { name: 'Stop conversation' }).click();
    await live.waitFor(() => (connection.closed ? true : undefined), 'the close');
    await page.close();
  } finally {
    live.behaviour.holdSetup = false;
  }
});

test('a start still connecting can be cancelled without an error', async () => {
  live.behaviour.holdSetup = true;
  try {
    const { page } = await openApp();
    await nav(page, 'Voice Advisor').click();
    const before = live.connections.length;
    await page.getByRole('button', { name: 'Start conversation' }).click();
    const connection = await newConnection(before);
    await page.getByText('Connecting…').waitFor();
    await page.getByRole('button', { name: 'Cancel', exact: true }).click();
    await page.getByText('Click the mic to start a conversation').waitFor();
    await page.getByText('Start a conversation with Zeru').waitFor();
    // The client library cannot drop a socket before its setup is answered; once it is, the
    // cancelled session is closed at once and never used.
    live.completeSetup(connection);
    await live.waitFor(() => (connection.closed ? true : undefined), 'the close');
    assert.equal(connection.messages.filter((m) => m.realtimeInput).length, 0);
    await page.waitForTimeout(300);
    assert.equal(await page.getByRole('alert').count(), 0);
    await page.close();
  } finally {
    live.behaviour.holdSetup = false;
  }
});
