// Browser mode in a real Chromium (Debian's, driven by playwright-core): the page loads with
// nothing but the local server, the bridge answers, the security policy blocks other origins,
// and the server refuses requests without this run's token.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openPage as openFencedPage, screenshotPath, startSession } from './support/ombrel.mjs';

let session;
let home;
let address;
let origin;
let browser;

before(async () => {
  session = await startSession({ config: null, secretService: false });
  ({ home, browser } = session);
  ({ address, origin } = session.server);
});

after(() => session?.stop());

const openPage = () => openFencedPage(browser, origin);

test('the page loads from the local server alone and shows the host answer', async () => {
  const { page, outside } = await openPage();
  const response = await page.goto(address);
  assert.equal(response.status(), 200);
  assert.match(
    response.headers()['content-security-policy'],
    /^default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:/,
  );
  // A first start: nobody is onboarded yet.
  await page.getByRole('heading', { name: 'Welcome to Ombrel' }).waitFor();
  assert.equal(await page.title(), 'Ombrel — AI Tax Concierge');
  assert.ok(!page.url().includes('token='), 'the token is taken out of the visible address');
  assert.deepEqual(outside, []);
  await page.screenshot({ path: screenshotPath('browser-mode.png') });
  await page.close();
});

test('the bridge carries results and the host error text', async () => {
  const { page } = await openPage();
  await page.goto(address);
  await page.getByRole('heading', { name: 'Welcome to Ombrel' }).waitFor();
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
  assert.equal(
    (await call('plugin:fs|mkdir', { path: join(home, 'Taxes'), options: { recursive: true } })).status,
    200,
  );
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
  await page.getByRole('heading', { name: 'Welcome to Ombrel' }).waitFor();
  const results = await page.evaluate(async () => {
    const attempt = (url) =>
      fetch(url).then(
        () => 'answered',
        () => 'failed',
      );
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
