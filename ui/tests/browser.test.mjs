// Browser mode in a real Chromium (Debian's, driven by playwright-core): the page loads with
// nothing but the local server, the bridge answers, the security policy blocks other origins,
// and the server refuses requests without this run's token.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const repo = resolve(import.meta.dirname, '..', '..');
const ombrel = process.env.OMBREL_BIN ?? join(repo, 'build', 'bin', 'ombrel');
const chromiumPath = process.env.OMBREL_CHROMIUM ?? '/usr/bin/chromium';
const outputDir = join(repo, 'test-output');

let home;
let server;
let address;
let origin;
let browser;

before(async () => {
  home = mkdtempSync(join(tmpdir(), 'ombrel-browser-'));
  server = spawn(ombrel, ['serve', '--port', '0'], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, '.local', 'share') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  address = await new Promise((resolveAddress, reject) => {
    let printed = '';
    server.stdout.on('data', (chunk) => {
      printed += chunk;
      const match = printed.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64}/);
      if (match) resolveAddress(match[0]);
    });
    server.on('exit', (code) => reject(new Error(`ombrel serve exited with ${code}: ${printed}`)));
  });
  origin = new URL(address).origin;
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
});

after(async () => {
  await browser?.close();
  server?.kill('SIGTERM');
  if (home) rmSync(home, { recursive: true, force: true });
});

// A page whose requests may only reach the local server; anything else is aborted and noted.
async function openPage() {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  const outside = [];
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(origin)) return route.continue();
    outside.push(url);
    return route.abort();
  });
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
    });
  });
  return { page, outside };
}

test('the page loads from the local server alone and shows the host answer', async () => {
  const { page, outside } = await openPage();
  const response = await page.goto(address);
  assert.equal(response.status(), 200);
  assert.match(response.headers()['content-security-policy'], /^default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:/);
  await page.getByTestId('config-path').waitFor();
  assert.equal(await page.getByTestId('config-path').textContent(), join(home, '.ombrel', 'config.json'));
  assert.equal(await page.getByTestId('transport').textContent(), 'Running in browser mode');
  assert.equal(await page.title(), 'Ombrel — AI Tax Concierge');
  assert.ok(!page.url().includes('token='), 'the token is taken out of the visible address');
  assert.deepEqual(outside, []);
  mkdirSync(outputDir, { recursive: true });
  await page.screenshot({ path: join(outputDir, 'browser-mode.png') });
  await page.close();
});

test('the bridge carries results and the host error text', async () => {
  const { page } = await openPage();
  await page.goto(address);
  await page.getByTestId('config-path').waitFor();
  const call = (name, args) =>
    page.evaluate(
      async ([name, args]) => {
        const response = await fetch(`/invoke/${encodeURIComponent(name)}`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Ombrel-Token': sessionStorage.getItem('ombrel-token') },
          body: JSON.stringify(args),
        });
        return { status: response.status, body: await response.text() };
      },
      [name, args],
    );
  const file = join(home, 'Taxes', 'note.txt');
  assert.equal((await call('plugin:fs|mkdir', { path: join(home, 'Taxes'), options: { recursive: true } })).status, 200);
  assert.equal((await call('plugin:fs|write_text_file', { path: file, data: 'W-2 from Acme' })).status, 200);
  assert.deepEqual(await call('plugin:fs|read_text_file', { path: file }), { status: 200, body: '"W-2 from Acme"' });
  const refused = await call('plugin:fs|read_text_file', { path: '/etc/hosts' });
  assert.equal(refused.status, 400);
  assert.equal(refused.body, 'forbidden path: /etc/hosts');
  const missingKey = await call('store_api_key', { service: 'anthropic' });
  assert.equal(missingKey.status, 400);
  assert.match(missingKey.body, /store_api_key.*key/);
  await page.close();
});

test('the security policy blocks origins outside connect-src', async () => {
  const { page, outside } = await openPage();
  await page.goto(address);
  await page.getByTestId('config-path').waitFor();
  const results = await page.evaluate(async () => {
    const attempt = (url) => fetch(url).then(() => 'answered', () => 'failed');
    return {
      unlisted: await attempt('https://example.com/data.json'),
      listed: await attempt('https://api.anthropic.com/v1/messages'),
      violations: window.__violations,
    };
  });
  assert.equal(results.unlisted, 'failed');
  // Chromium may report the one violation more than once; every report names the unlisted origin.
  assert.ok(results.violations.length > 0);
  for (const violation of results.violations) {
    assert.deepEqual(violation, { directive: 'connect-src', blocked: 'https://example.com/data.json' });
  }
  // The listed origin passed the policy and reached the network layer (aborted here).
  assert.deepEqual(outside, ['https://api.anthropic.com/v1/messages']);
  await page.close();
});

test('requests without the token, or from another origin, are refused', async () => {
  const invoke = (headers) =>
    fetch(`${origin}/invoke/get_user_config_path`, { method: 'POST', headers, body: '{}' }).then((r) => r.status);
  const token = new URL(address).searchParams.get('token');
  assert.equal(await invoke({}), 401);
  assert.equal(await invoke({ 'X-Ombrel-Token': 'f'.repeat(64) }), 401);
  assert.equal(await invoke({ 'X-Ombrel-Token': token, Origin: 'https://evil.example' }), 403);
  assert.equal(await invoke({ 'X-Ombrel-Token': token }), 200);
  assert.equal((await fetch(`${origin}/`)).status, 401);
  assert.equal((await fetch(`${origin}/events`)).status, 401);

  // A page of another origin in the same browser cannot reach the host either.
  const page = await browser.newPage();
  await page.route('https://elsewhere.example/', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<html><body>elsewhere</body></html>' }),
  );
  await page.goto('https://elsewhere.example/');
  const fromElsewhere = await page.evaluate(
    ([url, token]) =>
      fetch(url, { method: 'POST', headers: { 'X-Ombrel-Token': token }, body: '{}' }).then(
        (r) => r.status,
        () => 'blocked',
      ),
    [`${origin}/invoke/get_user_config_path`, token],
  );
  assert.ok(fromElsewhere === 403 || fromElsewhere === 'blocked', `got ${fromElsewhere}`);
  await page.close();
});
