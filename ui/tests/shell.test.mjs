// The application shell in browser mode, against `ombrel serve` with a temporary HOME and a
// private Secret Service: the consent dialog, navigation by the shared bus and by keyboard, a
// failing page kept inside its section, the theme, the AI settings and the reset.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, cpSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { repo, screenshotPath, startSession, until } from './support/ombrel.mjs';

const CONSENT_TITLE = 'Tax Return Information Disclosure & AI Consent (IRC §7216 Notice)';

let session;
let home;

before(async () => {
  session = await startSession({
    prefix: 'ombrel-shell-',
    config: (home) => ({ onboarded: true, workingDirectory: join(home, 'Taxes'), taxYear: 2025, mode: 'full-service' }),
    prepare: givePrograms,
  });
  home = session.home;
});

after(() => session?.stop());

function givePrograms({ home, env }) {
  // A stand-in for the desktop's opener: it notes what it was asked to open and cannot open
  // JSON files, so the settings page's fallback to the folder shows.
  mkdirSync(join(home, 'bin'));
  writeFileSync(
    join(home, 'bin', 'xdg-open'),
    '#!/bin/sh\necho "$1" >> "$HOME/opened.txt"\ncase "$1" in *.json) exit 3 ;; esac\nexit 0\n',
  );
  chmodSync(join(home, 'bin', 'xdg-open'), 0o755);
  // The user's login shell puts ~/bin first, where a stand-in Homebrew "installs" python3 (whose
  // pip "installs" the two modules) and tesseract.
  writeFileSync(join(home, '.bash_profile'), 'export PATH="$HOME/bin:$PATH"\n');
  writeFileSync(
    join(home, 'bin', 'brew'),
    [
      '#!/bin/sh',
      'bin="$(dirname "$0")"',
      'printf \'#!/bin/sh\\ncase "$1 $2" in\\n"-m pip") echo "Successfully installed pillow pytesseract"; touch "$(dirname "$0")/modules" ;;\\n"-c import PIL"|"-c import pytesseract") test -f "$(dirname "$0")/modules" ;;\\n*) exit 2 ;;\\nesac\\n\' > "$bin/python3"',
      'printf \'#!/bin/sh\\necho tesseract 5.3.0\\n\' > "$bin/tesseract"',
      'chmod 755 "$bin/python3" "$bin/tesseract"',
      'echo "==> Installing python and tesseract"',
      '',
    ].join('\n'),
  );
  chmodSync(join(home, 'bin', 'brew'), 0o755);
  // The user's Claude CLI, so the consent dialog has a provider that can answer to name.
  writeFileSync(join(home, 'bin', 'claude'), '#!/bin/sh\n[ "$1" = --version ] && echo "1.0.0 (Claude Code)"\n');
  chmodSync(join(home, 'bin', 'claude'), 0o755);
  env.PATH = `${join(home, 'bin')}:${process.env.PATH}`;
}

const configOnDisk = () => JSON.parse(readFileSync(join(home, '.ombrel', 'config.json'), 'utf8'));

// Opens the application and waits for the main window.
const openApp = () => session.openApp();

// Host events reach the page over a stream the page opens at start; publish until one arrives
// so the tests below do not race the connection. The page request after the probe is handled
// after every probe that did arrive, so none of them can reopen the dialog later.
async function waitForEventStream(page) {
  const dialog = page.getByRole('dialog', { name: 'Export Tax Return' });
  for (let attempt = 0; attempt < 50; attempt++) {
    await session.invoke('plugin:event|emit', { event: 'export:open' });
    if (
      await dialog.waitFor({ timeout: 200 }).then(
        () => true,
        () => false,
      )
    )
      break;
  }
  await session.invoke('plugin:event|emit', { event: 'navigate:to', payload: 'voice' });
  await page.getByRole('heading', { name: 'Tax Advisor — Zeru', level: 1 }).waitFor();
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await dialog.waitFor({ state: 'detached' });
}

const navigateTo = (payload) => session.invoke('plugin:event|emit', { event: 'navigate:to', payload });

test('an onboarded user who never answered sees the consent dialog once, and either answer is kept', async () => {
  let { page } = await openApp();
  const dialog = page.getByRole('dialog', { name: CONSENT_TITLE });
  await dialog.waitFor();
  assert.equal(await dialog.getByTestId('consent-recipient').textContent(), 'Claude CLI');
  await page.screenshot({ path: screenshotPath('consent-dialog.png') });
  assert.match(
    await dialog.textContent(),
    /features send prompt context \(with SSNs, DOBs, and bank numbers automatically redacted at the boundary\) to your configured AI provider \(Anthropic, OpenRouter, Google Gemini, or Claude CLI\)\./,
  );
  await dialog.getByRole('button', { name: 'I Consent & Enable AI Features' }).click();
  await dialog.waitFor({ state: 'detached' });
  let saved = configOnDisk();
  assert.equal(saved.aiConsentGiven, true);
  assert.equal(saved.aiConsentProvider, 'claude-cli');
  assert.match(saved.aiConsentTimestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  await page.close();

  // The next start does not ask again.
  ({ page } = await openApp());
  assert.equal(await page.getByRole('dialog', { name: CONSENT_TITLE }).count(), 0);
  await page.close();

  // With the answer removed it asks again; declining turns remote AI and the voice advisor off.
  await session.invoke('set_app_config_value', { key: 'aiConsentGiven' });
  ({ page } = await openApp());
  const again = page.getByRole('dialog', { name: CONSENT_TITLE });
  await again.getByRole('button', { name: 'Keep Local-Only (Disable Remote AI)' }).click();
  await again.waitFor({ state: 'detached' });
  saved = configOnDisk();
  assert.equal(saved.aiConsentGiven, false);
  assert.equal(saved.aiConsentProvider, 'local-only');
  assert.equal(saved.voiceEnabled, false);
  await page.close();
});

test('the navigation bar and "navigate:to" requests move between pages and review sections', async () => {
  const { page } = await openApp();
  const nav = page.getByRole('navigation', { name: 'Main navigation' });
  assert.deepEqual(await nav.getByRole('button').allTextContents(), [
    'Checklist',
    'Voice Advisor',
    'Agent Tasks',
    'AI Tax Advisor',
    'AI Settings',
    'AI Chat',
    'Export',
    'Light',
    'Dark',
    'System',
  ]);
  await waitForEventStream(page);

  await navigateTo('review:credits');
  await page.getByRole('heading', { name: 'Tax Return Review' }).waitFor();
  const section = page.locator('section.review-section');
  assert.equal(await section.getByRole('heading', { level: 2 }).textContent(), 'Credits');
  // The sections before it are not ticked for being before it: this workspace holds no data.
  const marks = await page.locator('.review-sections .section-mark').allTextContents();
  assert.deepEqual(marks, ['👤', '💰', '📈', '🎲', '📝', '✂️', '✨', '🧮', '💳', '🏛️', '📋']);

  // Not a page: nothing changes (the export request after it proves it was handled first).
  await navigateTo('dashboard');
  await session.invoke('plugin:event|emit', { event: 'export:open' });
  const exportDialog = page.getByRole('dialog', { name: 'Export Tax Return' });
  await exportDialog.waitFor();
  assert.equal(await section.getByRole('heading', { level: 2 }).textContent(), 'Credits');
  await exportDialog.getByRole('button', { name: 'Cancel' }).click();

  // An unknown section shows the Review page in its guided view.
  await navigateTo('checklist');
  await page.getByRole('heading', { name: /Tax Documents$/, level: 1 }).waitFor();
  await navigateTo('review:bogus');
  await page.getByRole('button', { name: 'Switch to Expert Mode' }).click();
  assert.equal(await section.getByRole('heading', { level: 2 }).textContent(), 'Personal Information');
  assert.equal(await page.getByRole('button', { name: '← Previous' }).isDisabled(), true);

  // On screen already: the same page moves to the requested section; the last one's button
  // reads "Export Return" and opens the export dialog.
  await navigateTo('review:review');
  await section.getByRole('heading', { name: 'Review & Export' }).waitFor();
  await page.getByRole('button', { name: 'Export Return' }).click();
  await exportDialog.waitFor();
  await exportDialog.getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('button', { name: '← Previous' }).click();
  assert.equal(await section.getByRole('heading', { level: 2 }).textContent(), 'State Return');
  await page.close();
});

test('keyboard shortcuts: Ctrl+Shift+E exports, Ctrl+E does not, Ctrl+1 and Ctrl+3 change pages, Alt cancels', async () => {
  const { page } = await openApp();
  const exportDialog = page.getByRole('dialog', { name: 'Export Tax Return' });
  const chat = page.getByRole('complementary', { name: 'Tax AI Assistant' });

  await page.keyboard.press('Control+Shift+E');
  await exportDialog.waitFor();
  await page.keyboard.press('Escape');
  await exportDialog.waitFor({ state: 'detached' });

  // Ctrl+E is not a shortcut; the chat toggle after it shows the keys were handled in order.
  await page.keyboard.press('Control+E');
  await page.keyboard.press('Control+J');
  await chat.waitFor();
  assert.equal(await exportDialog.count(), 0);
  await page.keyboard.press('Control+J');
  await chat.waitFor({ state: 'hidden' });

  await page.keyboard.press('Control+3');
  await page.getByRole('heading', { name: 'Agent Tasks', level: 1 }).waitFor();
  await page.keyboard.press('Meta+Alt+1');
  await page.keyboard.press('Control+J');
  await chat.waitFor();
  assert.equal(await page.getByRole('heading', { name: 'Agent Tasks', level: 1 }).count(), 1);
  await page.keyboard.press('Control+1');
  await page.getByRole('heading', { name: /Tax Documents$/, level: 1 }).waitFor();
  await page.close();
});

test('a crash inside the Agent Tasks page stays in its section while the navigation works', async () => {
  const { page, consoleLines } = await openApp();
  await page.evaluate(() => sessionStorage.setItem('ombrel:fail-page', 'agents'));
  const nav = page.getByRole('navigation', { name: 'Main navigation' });
  await nav.getByRole('button', { name: 'Agent Tasks' }).click();
  await page.getByRole('heading', { name: 'Agent Tasks crashed' }).waitFor();
  assert.ok(
    consoleLines.some((line) => line.startsWith('[SectionErrorBoundary:Agent Tasks]')),
    consoleLines.join('\n'),
  );

  await nav.getByRole('button', { name: 'Checklist' }).click();
  await page.getByRole('heading', { name: /Tax Documents$/, level: 1 }).waitFor();
  await nav.getByRole('button', { name: 'Agent Tasks' }).click();
  await page.evaluate(() => sessionStorage.removeItem('ombrel:fail-page'));
  await page.getByRole('button', { name: 'Reload section' }).click();
  await page.getByRole('heading', { name: 'Agent Tasks', level: 1 }).waitFor();
  await page.close();
});

test('the theme switch applies and saves at once; screenshots in light and dark', async () => {
  const { page } = await openApp();
  const nav = page.getByRole('navigation', { name: 'Main navigation' });
  const rootIsDark = () => page.evaluate(() => document.documentElement.classList.contains('dark'));

  await nav.getByRole('button', { name: 'AI Tax Advisor' }).click();
  await page.getByRole('button', { name: 'Switch to Expert Mode' }).click();
  await nav.getByRole('button', { name: 'Dark' }).click();
  assert.equal(await rootIsDark(), true);
  await until(() => configOnDisk().theme === 'dark', 'the dark theme to be saved');
  await page.screenshot({ path: screenshotPath('main-window-dark.png') });

  await nav.getByRole('button', { name: 'Light' }).click();
  assert.equal(await rootIsDark(), false);
  await until(() => configOnDisk().theme === 'light', 'the light theme to be saved');
  await page.screenshot({ path: screenshotPath('main-window-light.png') });

  // "system" follows the operating system's preference as it changes.
  await nav.getByRole('button', { name: 'System' }).click();
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.waitForFunction(() => document.documentElement.classList.contains('dark'));
  await page.emulateMedia({ colorScheme: 'light' });
  await page.waitForFunction(() => !document.documentElement.classList.contains('dark'));
  await until(() => configOnDisk().theme === 'system', 'the system theme to be saved');
  await page.close();
});

test('the OCR Support dialog installs the python route with Homebrew and pip beside the built-in engine', async () => {
  const { page } = await openApp();
  await page.getByRole('button', { name: 'AI Settings' }).click();
  // The built-in recognition is ready before anything is installed.
  await until(
    async () => (await page.getByTestId('ocr-state').textContent()) === 'Installed and ready',
    'the first probe',
  );
  await page.getByRole('button', { name: 'Configure' }).click();
  const dialog = page.getByRole('dialog', { name: 'OCR Support' });
  await dialog.locator('.ocr-status').waitFor();
  // Built-in ready; Pillow, pytesseract and tesseract missing; Homebrew found. ("Python 3" shows
  // whether this machine has a python3 of its own.)
  const marks = await dialog.locator('.ocr-status li span[aria-hidden]').allTextContents();
  assert.deepEqual([marks[0], ...marks.slice(2)], ['✓', '✗', '✗', '✗', '✓']);
  const install = dialog.getByRole('button', { name: 'Install OCR support' });
  await install.click();
  await dialog.getByText('OCR support installed successfully.').waitFor();
  const log = await dialog.getByLabel('Installation log').textContent();
  assert.match(log, /^\$ .*\/bin\/brew install python tesseract\n\[brew\] ==> Installing python and tesseract\n/);
  assert.match(
    log,
    /\$ .*\/bin\/python3 -m pip install --user --break-system-packages pillow pytesseract\n\[pip\] Successfully installed pillow pytesseract\n$/,
  );
  assert.deepEqual(await dialog.locator('.ocr-status li span[aria-hidden]').allTextContents(), [
    '✓',
    '✓',
    '✓',
    '✓',
    '✓',
    '✓',
  ]);
  await page.screenshot({ path: screenshotPath('ocr-dialog.png') });
  await dialog.getByRole('button', { name: 'Close' }).click();
  await until(
    async () => (await page.getByTestId('ocr-state').textContent()) === 'Installed and ready',
    'the new probe',
  );
  await page.close();
});

test('"Open config file" falls back to revealing the folder when the file cannot be opened', async () => {
  const { page, consoleLines } = await openApp();
  await page.getByRole('button', { name: 'AI Settings' }).click();
  const configPath = join(home, '.ombrel', 'config.json');
  await page.getByTestId('config-file-location').getByText(configPath).waitFor();
  await page.getByRole('button', { name: 'Open config file' }).click();
  const opened = () => (existsSync(join(home, 'opened.txt')) ? readFileSync(join(home, 'opened.txt'), 'utf8') : '');
  await until(() => opened().split('\n').length === 3, 'the file and then its folder to be opened');
  assert.equal(opened(), `${configPath}\n${join(home, '.ombrel')}\n`);
  assert.ok(
    consoleLines.some((line) => line.startsWith('[settings] shellOpen file failed, falling back to reveal dir:')),
    consoleLines.join('\n'),
  );
  await page.close();
});

test('AI settings save in the key store; clearing the Anthropic key removes it, also after a restart', async () => {
  let { page } = await openApp();
  await page.getByRole('button', { name: 'AI Settings' }).click();
  const anthropicKey = page.getByLabel('Anthropic API key');
  assert.equal(await anthropicKey.getAttribute('type'), 'password');
  assert.equal(await page.getByLabel('Model override').getAttribute('placeholder'), 'Leave blank for provider default');

  await page.getByLabel('Provider', { exact: true }).selectOption('anthropic');
  assert.equal(await page.getByLabel('Model override').getAttribute('placeholder'), 'e.g. claude-opus-4-6-20250514');
  assert.equal(await page.getByLabel('OpenRouter API key').count(), 0);
  await anthropicKey.fill('sk-ant-test-0123456789');
  await page.getByLabel('Voice', { exact: true }).selectOption('Kore');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByText('Settings saved').waitFor();
  await page.screenshot({ path: screenshotPath('settings.png'), fullPage: true });
  assert.equal(await session.invoke('get_api_key', { service: 'anthropic' }), 'sk-ant-test-0123456789');
  const onDisk = readFileSync(join(home, '.ombrel', 'config.json'), 'utf8');
  assert.ok(!onDisk.includes('sk-ant-test'), 'the key never reaches config.json');
  assert.equal(configOnDisk().aiProvider, 'anthropic');
  assert.equal(configOnDisk().geminiVoice, 'Kore');

  await anthropicKey.fill('');
  await page.getByRole('button', { name: 'Save settings' }).click();
  await page.getByText('Settings saved').waitFor();
  assert.equal(await session.invoke('get_api_key', { service: 'anthropic' }), null);

  // Debug logging: the switch is kept in settings.json; the last lines can be copied.
  await page.getByRole('switch', { name: 'Enable debug logging' }).check();
  await until(() => session.invoke('is_debug_logging_enabled'), 'debug logging to be switched on');
  // With the switch on, the page's own log lines reach ombrel.log through the log plug-in.
  await page.getByRole('button', { name: 'Save settings' }).click();
  await until(
    async () =>
      (await session.invoke('read_recent_log_lines', { count: 200 })).includes('[settings] AI provider re-selected:'),
    "the page's log line in ombrel.log",
  );
  await page.getByRole('button', { name: 'Copy last 200 lines' }).click();
  await page.getByRole('button', { name: 'Copied ✓' }).waitFor();
  await page.close();

  await session.restartServer();
  ({ page } = await openApp());
  await page.getByRole('button', { name: 'AI Settings' }).click();
  assert.equal(await page.getByLabel('Provider', { exact: true }).inputValue(), 'anthropic');
  assert.equal(await page.getByLabel('Anthropic API key').inputValue(), '');
  assert.equal(await page.getByRole('switch', { name: 'Enable debug logging' }).isChecked(), true);
  await page.close();
});

test('the export dialog generates the return and exports for a tax professional', async () => {
  const { page } = await openApp();
  const exportsFolder = join(home, 'Exports');
  const dialog = page.getByRole('dialog', { name: 'Export Tax Return' });
  const chooseFolder = async () => {
    page.once('dialog', (prompt) => void prompt.accept(exportsFolder));
    await dialog.getByRole('button', { name: 'Browse' }).click();
    await until(async () => (await dialog.getByLabel('Export location').inputValue()) === exportsFolder, 'the folder');
  };

  // Without a taxpayer document the return cannot be generated; the dialog stays on its form.
  await page.getByRole('button', { name: 'Export', exact: true }).click();
  await dialog.getByRole('button', { name: 'Generate Tax Return' }).first().click();
  await dialog.getByText('Computes your return, fills IRS Form 1040 PDFs').waitFor();
  const start = dialog.locator('.modal-actions .primary');
  assert.equal(await start.isDisabled(), true, 'nothing starts without a folder');
  await chooseFolder();
  await start.click();
  await dialog.getByRole('alert').waitFor();
  assert.equal(
    await dialog.getByRole('alert').textContent(),
    'Error: taxpayer.json not found — cannot generate return',
  );

  // A W-2 household that owes 75.
  cpSync(join(repo, 'tests', 'fixtures', 'returns', 'w2-owes', 'data'), join(home, 'Taxes', 'data'), {
    recursive: true,
  });
  await start.click();
  await dialog.getByText('Tax return generated!').waitFor();
  const returnFolder = join(exportsFolder, 'Ombrel-2025-Return');
  assert.match(await dialog.getByRole('status').textContent(), new RegExp(`\\d+ files saved to ${returnFolder}`));
  assert.ok(existsSync(join(returnFolder, 'federal', 'Form-1040.pdf')));
  await page.screenshot({ path: screenshotPath('export-return.png') });
  assert.match(
    await dialog.locator('.export-tiles').textContent(),
    /ResultOwed: \$75\.00Validation(No issues|\d+ warnings?|\d+ errors?)/,
  );
  await dialog.getByRole('button', { name: 'Close' }).click();

  // Opened again it starts over: the tax-pro mode, no folder.
  await page.keyboard.press('Control+Shift+E');
  assert.equal(await dialog.getByRole('button', { name: /Export for Tax Pro/ }).getAttribute('aria-pressed'), 'true');
  assert.equal(await dialog.getByLabel('Export location').inputValue(), '');
  writeFileSync(
    join(home, 'Taxes', 'data', '2025-checklist.md'),
    '# 2025 checklist\n- [x] W-2 from Harbor\n- [ ] 1099-INT\n',
  );
  await chooseFolder();
  await dialog.getByRole('button', { name: 'Export', exact: true }).click();
  await dialog.getByText('Export complete!').waitFor();
  const exportFolder = join(exportsFolder, 'Ombrel-2025-Export');
  assert.ok(readdirSync(exportFolder).includes('README.md'));
  assert.match(
    await dialog.getByRole('status').textContent(),
    new RegExp(`\\d+ files saved to ${exportsFolder}Open folder$`),
  );
  await page.screenshot({ path: screenshotPath('export-dialog.png') });
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await page.close();
});

test("the tax summary shows the workspace's return and follows every saved document", async () => {
  // The export test above left the W-2 household (owes 75) in the working folder.
  const { page } = await openApp();
  await page.getByRole('button', { name: 'AI Tax Advisor' }).click();
  await page.getByRole('button', { name: 'Switch to Expert Mode' }).click();
  const summary = page.getByLabel('Tax summary');
  await until(async () => (await summary.getByTestId('summary-amount-owed').count()) === 1, 'the first computation');
  assert.equal(await summary.getByTestId('summary-filing-status').textContent(), 'SINGLE');
  assert.equal(await summary.getByTestId('summary-total-income').textContent(), '$60,000');
  assert.equal(await summary.getByTestId('summary-deductions').textContent(), '-$15,750');
  assert.equal(await summary.getByTestId('summary-amount-owed').textContent(), '$75');

  // Saving a document through the core announces "data:saved"; the card recomputes.
  const w2s = JSON.parse(readFileSync(join(home, 'Taxes', 'data', 'income', 'w2s.json'), 'utf8'));
  w2s[0].fedWithholding = 6000;
  await session.invoke('write_document', { name: 'income/w2s', value: w2s });
  await until(async () => (await summary.getByTestId('summary-refund').count()) === 1, 'the recomputation');
  assert.equal(await summary.getByTestId('summary-refund').textContent(), '$925');
  assert.equal(await summary.getByTestId('summary-total-payments').textContent(), '$6,000');
  await page.screenshot({ path: screenshotPath('review-summary.png') });

  // The Tax Computation section lists the lines; the State Return section the SC worksheet.
  await page
    .getByRole('navigation', { name: 'Review sections' })
    .getByRole('button', { name: 'Tax Computation' })
    .click();
  const line16 = page.locator('tr[data-line="16"]');
  await line16.waitFor();
  assert.equal(await line16.getByRole('rowheader').textContent(), 'Tax (from tax table/brackets)Form 1040, line 16');
  assert.equal(await line16.getByRole('cell').textContent(), '$5,075');
  await page.getByRole('navigation', { name: 'Review sections' }).getByRole('button', { name: 'State Return' }).click();
  await page.getByRole('heading', { name: 'South Carolina (SC1040)' }).waitFor();
  assert.equal(
    await page
      .getByRole('row', { name: /^SC withholding/ })
      .getByRole('cell')
      .textContent(),
    '$2,000',
  );
  await page.close();
});

test('declining the reset changes nothing; confirming clears the keys and starts onboarding', async () => {
  await session.invoke('set_app_config_value', { key: 'openrouterApiKey', value: 'sk-or-v1-keep' });
  const { page } = await openApp();
  await page.getByRole('button', { name: 'AI Settings' }).click();
  await page.evaluate(() => {
    window.__notReloaded = true;
  });
  const reset = page.getByRole('button', { name: 'Reset all settings' });

  const asked = [];
  page.once('dialog', (dialog) => {
    asked.push(dialog.message());
    void dialog.dismiss();
  });
  await reset.click();
  await page.waitForFunction(() => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Reset all settings');
    return button && !button.disabled;
  });
  assert.deepEqual(asked, [
    'Reset all Ombrel settings?\n\nThis deletes ~/.ombrel/config.json including your AI keys and default folder. ' +
      'Your tax data in the working folder is NOT affected. The app will reload.',
  ]);
  assert.equal(await page.evaluate(() => window.__notReloaded), true);
  assert.equal(configOnDisk().onboarded, true);
  assert.equal(await session.invoke('get_api_key', { service: 'openrouter' }), 'sk-or-v1-keep');

  page.once('dialog', (dialog) => void dialog.accept());
  await reset.click();
  await page.getByRole('heading', { name: 'Welcome to Ombrel' }).waitFor();
  assert.equal(existsSync(join(home, '.ombrel', 'config.json')), false);
  assert.equal(await session.invoke('get_api_key', { service: 'openrouter' }), null);
  // The first-run wizard starts over; its own tests walk through it.
  await page.getByRole('button', { name: 'Get Started' }).waitFor();
  await page.close();
});
