// The chat panel and the Agent Tasks page in browser mode, against `ombrel serve` and a fake
// OpenRouter on loopback: tool-call blocks run by the core with their results shown in place,
// the thinking state and Stop, streamed task output as it arrives, and, on a second machine
// with no AI provider at all, every AI action saying so and the consent revoked in AI Settings.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotPath, startSession } from './support/ombrel.mjs';

// The tax year and the calendar year agree, so the checklist file is the same whichever names it.
const YEAR = new Date().getFullYear();
const CHECKLIST = `# ${YEAR} Tax Checklist\n\n## Income Documents\n- [ ] W-2 from each employer\n- [ ] 1099-INT (interest)\n`;
const CHECK_W2 =
  '<tool_call>{"name": "update_checklist", "args": {"action": "check", "item": "W-2 from each employer"}}</tool_call>';
const UNCHECK_W2 =
  '<tool_call>{"name": "update_checklist", "args": {"action": "uncheck", "item": "W-2 from each employer"}}</tool_call>';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The fake model: each request takes the next planned answer, {text, delayMs} for a completion or
// {pieces, gapMs} for a stream; the prompts received are kept.
const prompts = [];
const plan = [];
let model;
let held = [];

function startModel() {
  model = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', async () => {
      const parsed = JSON.parse(body);
      prompts.push(parsed.messages[0].content);
      const answer = plan.shift() ?? { text: 'OK.' };
      if (answer.hang) {
        held.push(response);
        if (answer.pieces) {
          response.setHeader('Content-Type', 'text/event-stream');
          for (const piece of answer.pieces) response.write(event(piece));
        }
        return;
      }
      if (parsed.stream) {
        response.setHeader('Content-Type', 'text/event-stream');
        for (const piece of answer.pieces) {
          response.write(event(piece));
          await sleep(answer.gapMs ?? 0);
        }
        response.end('data: [DONE]\n\n');
        return;
      }
      await sleep(answer.delayMs ?? 0);
      response.setHeader('Content-Type', 'application/json');
      response.end(
        JSON.stringify({ id: 'gen-1', choices: [{ message: { role: 'assistant', content: answer.text } }] }),
      );
    });
  });
  return new Promise((done) => model.listen(0, '127.0.0.1', done));
}

function event(content) {
  return `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;
}

function releaseHeld(text) {
  for (const response of held) {
    if (response.headersSent) response.end('data: [DONE]\n\n');
    else {
      response.setHeader('Content-Type', 'application/json');
      response.end(JSON.stringify({ choices: [{ message: { content: text } }] }));
    }
  }
  held = [];
}

// One machine: a HOME, a key store, `ombrel serve` and a browser.
async function startMachine(prefix, config, { withKey }) {
  const machine = await startSession({
    prefix,
    config: (home) => ({
      onboarded: true,
      workingDirectory: join(home, 'Taxes'),
      taxYear: YEAR,
      mode: 'full-service',
      ...config,
    }),
    documents: { taxpayer: { taxYear: YEAR, filingStatus: 'single', firstName: 'Ada', lastName: 'Park' } },
    prepare: ({ env, data }) => {
      writeFileSync(join(data, `${YEAR}-checklist.md`), CHECKLIST);
      // Nothing called claude on this search path.
      env.PATH = '/usr/local/bin:/usr/bin:/bin';
      env.OMBREL_OPENROUTER_URL = `http://127.0.0.1:${model.address().port}`;
    },
  });
  if (withKey) await machine.invoke('set_app_config_value', { key: 'openrouterApiKey', value: 'sk-or-v1-test' });
  machine.checklist = () => readFileSync(join(machine.data, `${YEAR}-checklist.md`), 'utf8');
  machine.config = () => JSON.parse(readFileSync(join(machine.home, '.ombrel', 'config.json'), 'utf8'));
  return machine;
}

let ready;
let bare;

before(async () => {
  await startModel();
  ready = await startMachine('ombrel-chat-', { aiProvider: 'openrouter', aiConsentGiven: true }, { withKey: true });
  bare = await startMachine('ombrel-noai-', {}, { withKey: false });
});

after(async () => {
  releaseHeld('late');
  await ready?.stop();
  await bare?.stop();
  model?.close();
});

const openApp = (machine) => machine.openApp();

test('chat: tool blocks run and show in place, thinking and Stop, and the conversation survives closing', async () => {
  const { page } = await openApp(ready);
  const panel = page.getByRole('complementary', { name: 'Tax AI Assistant' });
  await page.keyboard.press('Control+J');
  await panel.waitFor();
  const log = panel.getByRole('log', { name: 'Chat messages' });
  assert.equal(await log.textContent(), 'Ask me anything about your tax documents...');
  const input = panel.getByRole('textbox', { name: 'Message to tax AI assistant' });
  const send = panel.getByRole('button', { name: 'Send' });
  assert.equal(await input.getAttribute('placeholder'), 'Ask about tax documents...');
  assert.equal(await send.isDisabled(), true);

  // A reply with two blocks, the second malformed: the first tool's line, the tool error, the prose.
  plan.push({
    text: `Done! ${CHECK_W2}\n<tool_call>{"name": "get_checklist_status",</tool_call>\nAnything else?`,
    delayMs: 700,
  });
  await input.fill('  I have my W-2 now  ');
  await input.press('Enter');
  const thinking = panel.getByRole('status', { name: 'Assistant is thinking' });
  await thinking.waitFor();
  assert.equal(await thinking.getByText('Thinking...').count(), 1);
  assert.equal(await input.inputValue(), '');
  await input.fill('another');
  assert.equal(await send.isDisabled(), true); // a reply is pending
  await page.screenshot({ path: screenshotPath('chat-thinking.png') });
  const assistant = log.locator('.chat-message.assistant:not(.thinking)');
  await assistant.first().waitFor();
  assert.equal(
    await assistant.first().textContent(),
    '[update_checklist] Checklist updated: check "W-2 from each employer"\n' +
      '[tool error] parse error at line 1, column 33: syntax error while parsing object key - unexpected end of input; expected string literal\n\n' +
      'Done! \n\nAnything else?',
  );
  assert.match(ready.checklist(), /- \[x\] W-2 from each employer/);
  assert.equal(await log.locator('.chat-message.user').first().textContent(), 'I have my W-2 now');
  assert.match(prompts.at(-1), /Current checklist state:\n# \d{4} Tax Checklist/);
  assert.match(prompts.at(-1), /Conversation so far:\nUser: I have my W-2 now\n\nRespond to the user's latest message/);

  // Stopped while the model thinks: the panel is free at once and the late reply changes nothing.
  plan.push({ hang: true });
  await input.fill('Actually uncheck it');
  await send.click();
  await thinking.waitFor();
  await thinking.getByRole('button', { name: 'Stop' }).click();
  await thinking.waitFor({ state: 'detached' });
  await log.getByText('Stopped. The reply was discarded and no changes were made.').waitFor();
  releaseHeld(`${UNCHECK_W2} Unchecked.`);
  await sleep(500);
  assert.match(ready.checklist(), /- \[x\] W-2 from each employer/);

  // The next turn sends the whole conversation, including the tool lines the model wrote before.
  plan.push({ text: 'You have one document left: the 1099-INT.' });
  await input.fill('What is left?');
  await input.press('Enter');
  await log.getByText('You have one document left: the 1099-INT.').waitFor();
  assert.match(prompts.at(-1), /Assistant: \[update_checklist\] Checklist updated/);
  assert.doesNotMatch(prompts.at(-1), /Stopped\. The reply/);
  await page.screenshot({ path: screenshotPath('chat-panel-light.png') });

  await panel.getByRole('button', { name: 'Close chat panel' }).click();
  await panel.waitFor({ state: 'hidden' });
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'AI Chat' }).click();
  assert.equal(await log.locator('.chat-message').count(), 6);
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Dark' }).click();
  await page.screenshot({ path: screenshotPath('chat-panel-dark.png') });
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Light' }).click();
  await page.close();
});

test('Agent Tasks: fixed and custom tasks stream their output as it arrives; a running task can be stopped', async () => {
  const { page } = await openApp(ready);
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Agent Tasks' }).click();
  await page.getByRole('heading', { name: 'Agent Tasks', level: 1 }).waitFor();
  await page.getByText('Provider: OpenRouter').waitFor();
  assert.equal(await page.getByText('No tasks yet. Click an action above to get started.').count(), 1);
  const grid = page.locator('.agent-task-grid');
  await grid.getByRole('button').nth(3).waitFor();
  const disabled = grid.locator('button:disabled');
  assert.equal(await disabled.count(), 3);
  assert.equal(
    await disabled.nth(1).getAttribute('title'),
    'Scanning ~/Downloads and ~/Documents outside the working directory is disabled by default.',
  );

  plan.push({
    pieces: ['## Loaded documents\n', '- W-2 from **Acme**\n', '- 1099-INT from [Bank](https://bank.example)'],
    gapMs: 400,
  });
  await grid.getByRole('button', { name: /Analyze Document/ }).click();
  const run = page.locator('.agent-run').first();
  const output = run.getByLabel('Task output');
  await output.getByRole('heading', { name: 'Loaded documents', level: 2 }).waitFor();
  assert.equal(await run.locator('.status-word').textContent(), 'running');
  await page.screenshot({ path: screenshotPath('agent-tasks-streaming.png') });
  await run.locator('.status-word').getByText('completed').waitFor();
  // Markdown as it arrives; a link in the output stays text.
  assert.deepEqual(await output.getByRole('listitem').allTextContents(), ['W-2 from Acme', '1099-INT from Bank']);
  assert.equal(await output.locator('strong').textContent(), 'Acme');
  assert.equal(await output.getByRole('link').count(), 0);
  assert.match(await run.locator('.run-times').textContent(), /^\d.* → \d/);
  assert.match(prompts.at(-1), /Summarize the key tax document fields currently loaded in this return/);

  // A custom instruction by Enter, stopped while the model is still writing.
  plan.push({ hang: true, pieces: ['Thinking about folders'] });
  const custom = page.getByRole('textbox', { name: 'Custom agent instruction' });
  await custom.fill('  Which forms am I missing?  ');
  await custom.press('Enter');
  assert.equal(await custom.inputValue(), '');
  const stopping = page.locator('.agent-run').first();
  await stopping.getByText('Thinking about folders').waitFor();
  assert.equal(await stopping.locator('.run-prompt').textContent(), 'Which forms am I missing?');
  await stopping.getByRole('button', { name: 'Stop' }).click();
  await stopping.locator('.status-word').getByText('failed').waitFor();
  assert.equal(await stopping.getByLabel('Task output').textContent(), 'Thinking about folders\nStopped.');
  releaseHeld('');
  await page.screenshot({ path: screenshotPath('agent-tasks-light.png'), fullPage: true });

  // The runs stay when the page is left and opened again.
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Checklist' }).click();
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Agent Tasks' }).click();
  assert.equal(await page.locator('.agent-run').count(), 2);
  assert.equal(await grid.getByRole('button').count(), 4);
  await page.getByText('Provider: OpenRouter').waitFor();
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Dark' }).click();
  await page.screenshot({ path: screenshotPath('agent-tasks-dark.png'), fullPage: true });
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Light' }).click();
  await page.close();
});

test('without any AI provider every AI action says so in place; consent names no recipient and can be revoked', async () => {
  const { page, consoleLines } = await openApp(bare);
  const consent = page.getByRole('dialog', {
    name: 'Tax Return Information Disclosure & AI Consent (IRC §7216 Notice)',
  });
  await consent.waitFor();
  assert.equal(await consent.getByTestId('consent-recipient').textContent(), 'No AI provider configured');
  await consent.getByRole('button', { name: 'I Consent & Enable AI Features' }).click();
  await consent.waitFor({ state: 'detached' });
  assert.equal(bare.config().aiConsentProvider, 'none');
  assert.ok(
    consoleLines.some((line) => line.includes('No AI provider configured')),
    consoleLines.join('\n'),
  );
  assert.ok(!consoleLines.some((line) => line.includes('AI provider ready')), consoleLines.join('\n'));

  const requestsBefore = prompts.length;
  await page.keyboard.press('Control+J');
  const panel = page.getByRole('complementary', { name: 'Tax AI Assistant' });
  await panel.getByRole('status').getByText('No AI provider configured').waitFor();
  await panel.getByRole('textbox', { name: 'Message to tax AI assistant' }).fill('hello');
  await panel.getByRole('button', { name: 'Send' }).click();
  await panel
    .getByText(
      'Error: No AI provider configured. Install the Claude CLI, or enter an OpenRouter or Anthropic API key in AI Settings.',
    )
    .waitFor();
  await page.screenshot({ path: screenshotPath('chat-no-provider.png') });
  await page.keyboard.press('Control+J');

  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Agent Tasks' }).click();
  await page.getByText('Provider: Configured AI Provider').waitFor();
  await page.locator('.agent-tasks-page').getByText('No AI provider configured').waitFor();
  await page.getByRole('textbox', { name: 'Custom agent instruction' }).fill('Summarize');
  await page.getByRole('button', { name: 'Run' }).click();
  const run = page.locator('.agent-run').first();
  await run.locator('.status-word').getByText('failed').waitFor();
  assert.match(await run.getByLabel('Task output').textContent(), /^\[stderr\] No AI provider configured\./);
  assert.equal(prompts.length, requestsBefore); // nothing was sent anywhere

  await page.locator('.agent-tasks-page').getByRole('button', { name: 'Open AI Settings' }).click();
  const consentBlock = page.getByRole('region', { name: 'AI Consent' });
  await consentBlock.waitFor();
  await consentBlock.getByRole('button', { name: 'Revoke Consent' }).click();
  await consentBlock.getByRole('status').getByText('Consent revoked. Remote AI features are off.').waitFor();
  assert.equal(bare.config().aiConsentGiven, false);
  assert.equal(bare.config().aiConsentProvider, 'local-only');
  assert.equal(bare.config().voiceEnabled, false);
  assert.equal(await consentBlock.getByRole('button', { name: 'Revoke Consent' }).count(), 0);
  await consentBlock.screenshot({ path: screenshotPath('ai-consent-revoked.png') });
  await page.close();
});

test('consent is asked right after onboarding completes', async () => {
  const fresh = await startSession({ prefix: 'ombrel-fresh-', config: null });
  try {
    const existing = join(fresh.home, 'Taxes');
    mkdirSync(join(existing, 'data'), { recursive: true });
    writeFileSync(join(existing, 'data', 'taxpayer.json'), JSON.stringify({ taxYear: YEAR, filingStatus: 'single' }));
    const { page } = await fresh.open();
    await page.getByRole('button', { name: 'Get Started' }).click();
    const typed = page.getByLabel('Folder path');
    await typed.fill(existing);
    await typed.press('Enter');
    await page.getByRole('button', { name: 'Use this workspace' }).click();
    await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
    const consent = page.getByRole('dialog', {
      name: 'Tax Return Information Disclosure & AI Consent (IRC §7216 Notice)',
    });
    await consent.waitFor();
    await consent.getByRole('button', { name: 'Keep Local-Only (Disable Remote AI)' }).click();
    await consent.waitFor({ state: 'detached' });
    const config = JSON.parse(readFileSync(join(fresh.home, '.ombrel', 'config.json'), 'utf8'));
    assert.equal(config.aiConsentGiven, false);
    await page.close();
  } finally {
    await fresh.stop();
  }
});
