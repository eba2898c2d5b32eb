// What goes wrong, said where the user looks, in browser mode: `ombrel serve` on a session bus
// address where nothing listens (so no Secret Service) and a workspace with a garbled document.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  launchBrowser,
  makeHome,
  openPage,
  repo,
  screenshotPath,
  startServer,
  writeConfig,
} from './support/ombrel.mjs';

let home;
let removeHome;
let server;
let browser;

before(async () => {
  ({ home, remove: removeHome } = makeHome('ombrel-keystore-'));
  writeConfig(home, {
    onboarded: true,
    workingDirectory: join(home, 'Taxes'),
    taxYear: 2025,
    mode: 'full-service',
    aiConsentGiven: true,
    aiConsentProvider: 'anthropic',
    theme: 'dark',
  });
  cpSync(join(repo, 'tests', 'fixtures', 'returns', 'w2-owes', 'data'), join(home, 'Taxes', 'data'), {
    recursive: true,
  });
  writeFileSync(join(home, 'Taxes', 'data', 'income', '1099-int.json'), '[\n  {"payer": "Palmetto Bank",\n');
  server = await startServer({
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, '.local', 'share'),
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home, 'no-session-bus')}`,
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  removeHome?.();
});

test('the tax summary names a document it could not read', async () => {
  const { page } = await openPage(browser, server.origin);
  await page.goto(server.address);
  await page.getByRole('button', { name: 'AI Tax Advisor' }).click();
  await page.getByRole('button', { name: 'Switch to Expert Mode' }).click();
  const summary = page.getByLabel('Tax summary');
  const alert = summary.getByRole('alert');
  await alert.waitFor();
  assert.equal(
    await alert.locator('li').textContent(),
    'income/1099-int.json could not be read (line 3: unexpected end of input); its 1099-INT forms are not in this return',
  );
  // The rest of the return is still computed.
  assert.equal(await summary.getByTestId('summary-total-income').textContent(), '$60,000');
  await page.screenshot({ path: screenshotPath('review-summary-unreadable-dark.png') });
  await page.close();
});

test('the review panel names the document the review leaves out', async () => {
  const { page } = await openPage(browser, server.origin);
  await page.goto(server.address);
  await page.getByRole('button', { name: 'AI Tax Advisor' }).click();
  await page.getByRole('button', { name: 'Switch to Expert Mode' }).click();
  await page
    .getByRole('navigation', { name: 'Review sections' })
    .getByRole('button', { name: 'Review & Export' })
    .click();
  const panel = page.locator('.review-panel');
  const alert = panel.getByRole('alert', { name: 'Left out of the review' });
  await alert.waitFor({ timeout: 30_000 });
  assert.equal(
    await alert.locator('li').textContent(),
    'income/1099-int.json could not be read (line 3: unexpected end of input); its 1099-INT forms are not in this return',
  );
  // It comes before the findings, which are still shown.
  await panel.locator('.finding-card').first().waitFor();
  assert.ok(
    await alert.evaluate((node) =>
      Boolean(node.compareDocumentPosition(document.querySelector('.finding-card')) & Node.DOCUMENT_POSITION_FOLLOWING),
    ),
  );
  await page.screenshot({ path: screenshotPath('review-panel-unreadable-dark.png'), fullPage: true });
  await page.close();
});

test('a key the key store refuses is reported in place, with the way out', async () => {
  const { page } = await openPage(browser, server.origin);
  await page.goto(server.address);
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  await page.getByRole('button', { name: 'AI Settings' }).click();
  await page.getByLabel('Provider', { exact: true }).selectOption('anthropic');
  await page.getByLabel('Anthropic API key').fill('sk-ant-test-0123456789');
  await page.getByLabel('Voice', { exact: true }).selectOption('Kore');
  await page.getByRole('button', { name: 'Save settings' }).click();

  const alert = page.locator('.key-store-failure');
  await alert.waitFor();
  const text = await alert.textContent();
  assert.match(text, /The API key \(anthropicApiKey\) could not be saved in the system key store/);
  assert.match(text, /Start the keyring/);
  assert.equal(await page.getByText('Settings saved').count(), 0, 'no success is shown');
  await page.screenshot({ path: screenshotPath('settings-key-store-failure-dark.png'), fullPage: true });

  // The other settings were saved; the key never reached the file.
  const onDisk = readFileSync(join(home, '.ombrel', 'config.json'), 'utf8');
  assert.equal(JSON.parse(onDisk).geminiVoice, 'Kore');
  assert.ok(!onDisk.includes('sk-ant-test'));

  // Keyboard: the way out is reachable and says what happens to the key.
  await page.getByRole('button', { name: 'Keep for this session only' }).focus();
  await page.keyboard.press('Enter');
  await page.getByText('The key is kept for this session only').waitFor();
  assert.equal((await server.invoke('load_app_config')).anthropicApiKey, 'sk-ant-test-0123456789');

  await server.invoke('set_app_config_value', { key: 'theme', value: 'light' });
  await page.getByRole('button', { name: 'Save settings' }).click();
  await alert.waitFor();
  await page.emulateMedia({ colorScheme: 'light' });
  await page.reload();
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  await page.getByRole('button', { name: 'AI Settings' }).click();
  await page.getByLabel('Anthropic API key').fill('sk-ant-test-0123456789-b');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await alert.waitFor();
  await page.screenshot({ path: screenshotPath('settings-key-store-failure-light.png'), fullPage: true });
  await page.close();
});
