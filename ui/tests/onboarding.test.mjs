// The first-run wizard in browser mode, against `ombrel serve` with a temporary HOME, a private
// Secret Service and a stand-in `claude` on the search path as the AI provider: resuming and
// discarding a draft, the default folder, folder checks, spouse names by filing status, a
// password-protected return, completion's files, and an existing workspace kept as it is.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotPath, startSession, textPdf, until, writeConfig } from './support/ombrel.mjs';

const FIRST_RUN = { aiProvider: 'claude-cli', aiConsentGiven: true, theme: 'light' };
const AI_CHECKLIST = '# 2024 Tax Checklist\n\n## Income\n- [ ] W-2 from Acme Corp';

let session;
let home;

before(async () => {
  session = await startSession({ prefix: 'ombrel-onboarding-', config: FIRST_RUN, prepare: givePrograms });
  home = session.home;
});

after(() => session?.stop());

async function givePrograms({ home, env }) {
  // The stand-in model: a checklist for the checklist prompt, a joint return's profile for
  // anything else (the text of a previous return).
  mkdirSync(join(home, 'bin'));
  const profile = JSON.stringify({
    documentType: '1040',
    filingStatus: 'mfj',
    primaryFirstName: 'Bob',
    primaryLastName: 'Lee',
    spouseFirstName: 'Ann',
    spouseLastName: 'Lee',
    dependents: [{ name: 'Kim Lee', relationship: 'Daughter' }],
    incomeTypes: ['w2', 'investments'],
    states: ['NY'],
    confidence: 0.9,
  });
  writeFileSync(
    join(home, 'bin', 'claude'),
    [
      '#!/bin/sh',
      '[ "$1" = --version ] && { echo "1.0.0 (Claude Code)"; exit 0; }',
      '[ -f "$HOME/ai-down" ] && { echo "model unavailable" >&2; exit 1; }',
      'case "$6" in *slow-return*) sleep 2 ;; *unreadable-return*) exit 1 ;; esac',
      'case "$6" in',
      `*"personalized tax document checklist"*) printf '%s\\n' '${AI_CHECKLIST.replaceAll('\n', "' '")}' ;;`,
      `*) printf '%s\\n' '${profile}' ;;`,
      'esac',
      '',
    ].join('\n'),
  );
  chmodSync(join(home, 'bin', 'claude'), 0o755);
  // A previous return locked with the password "open-sesame".
  writeFileSync(
    join(home, 'plain.pdf'),
    textPdf(['Form 1040 U.S. Individual Income Tax Return 2024 Bob and Ann Lee']),
    'latin1',
  );
  const locked = spawnSync('qpdf', [
    '--encrypt',
    'open-sesame',
    'owner-secret',
    '256',
    '--',
    join(home, 'plain.pdf'),
    join(home, 'prior-return.pdf'),
  ]);
  assert.ok(locked.status === 0 || locked.status === 3, String(locked.stderr));
  env.PATH = `${join(home, 'bin')}:${process.env.PATH}`;
}

const configOnDisk = () => JSON.parse(readFileSync(join(home, '.ombrel', 'config.json'), 'utf8'));

// A first run: the configuration as a new user has it, and the wizard open.
async function firstRun(config = FIRST_RUN, viewport) {
  await session.invoke('reset_app_config');
  writeConfig(home, config);
  const opened = await session.open(viewport ? { viewport } : {});
  return opened;
}

async function shoot(page, name) {
  for (const scheme of ['light', 'dark']) {
    await page.evaluate((dark) => document.documentElement.classList.toggle('dark', dark), scheme === 'dark');
    await page.screenshot({ path: screenshotPath(`onboarding-${name}-${scheme}.png`), fullPage: true });
  }
  await page.evaluate(() => document.documentElement.classList.remove('dark'));
}

const heading = (page, name) => page.getByRole('heading', { name, level: 1 }).waitFor();

test('by keyboard alone: the default folder, spouse names for joint filers only, 2024 on the confirm step, and the files written', async () => {
  const { page, outside } = await firstRun();
  await heading(page, 'Welcome to Ombrel');
  await shoot(page, '0-welcome');
  await page.keyboard.press('Enter'); // "Get Started" has the focus

  await heading(page, 'Choose your working directory');
  const next = page.getByRole('button', { name: 'Continue' });
  const typed = page.getByLabel('Folder path');
  assert.equal(await typed.evaluate((field) => field === document.activeElement), true, 'each step takes the focus');
  await typed.fill('    ');
  assert.equal(await next.isDisabled(), true, 'a path of spaces cannot continue');
  await page.getByRole('button', { name: 'Use Default' }).focus();
  await page.keyboard.press('Enter');
  await until(async () => (await typed.inputValue()) === join(home, 'Documents/Taxes/2025'), 'the default folder');
  await page.getByText('Selected directory').waitFor();
  await shoot(page, '1-directory');
  await typed.press('Enter');

  await heading(page, 'Do you have a previous tax return?');
  assert.equal(await page.getByRole('button', { name: 'Skip' }).count(), 1);
  await shoot(page, '2-import');
  await page.getByRole('button', { name: 'Skip' }).press('Enter');

  await heading(page, 'Your filing profile');
  await page.getByLabel('What tax year are you filing for?').selectOption('2024');
  await page.getByLabel('Filing status').selectOption('mfj');
  const primary = page.getByRole('group', { name: 'Primary taxpayer' });
  await primary.getByLabel('First name').fill('Jane');
  await primary.getByLabel('Last name').fill('Smith');
  await page.getByRole('button', { name: /W-2 Employment/ }).press('Enter');
  await page.getByRole('button', { name: 'CA', exact: true }).press('Space');
  assert.equal(await next.isDisabled(), true, 'joint filers need the spouse');
  const spouse = page.getByRole('group', { name: 'Spouse' });
  await spouse.getByLabel('First name').fill('John');
  assert.equal(await next.isDisabled(), true, 'both spouse names are needed');
  await spouse.getByLabel('Last name').fill('Smith');
  assert.equal(await next.isDisabled(), false);
  await page.getByLabel('Filing status').selectOption('hoh');
  assert.equal(await page.getByRole('group', { name: 'Spouse' }).count(), 0);
  await page.getByRole('button', { name: '+ Add dependent' }).press('Enter');
  await page.getByLabel('Full name').fill('Kim Smith');
  await page.getByLabel('Relationship').fill('Daughter');
  await shoot(page, '3-profile');
  await page.getByLabel('Relationship').press('Enter');

  await heading(page, 'How are you filing?');
  await page.getByRole('radio', { name: /On My Own/ }).press('Enter');
  await page.getByText('Selected').waitFor();
  assert.equal(await page.getByRole('radio', { name: /On My Own/ }).getAttribute('aria-checked'), 'true');
  await shoot(page, '4-mode');
  await page.keyboard.press('Escape'); // never loses anything
  await page.getByRole('button', { name: 'Continue' }).press('Enter');

  await heading(page, 'Everything look right?');
  await page.getByRole('heading', { name: 'Filing Profile — 2024' }).waitFor();
  const summary = await page.locator('.onboarding-summary').innerText();
  assert.match(summary, /Filing status\s+Head of Household/);
  assert.match(summary, /Dependents\s+Kim Smith/);
  assert.match(summary, /Filing mode\s+Full Service \(self-file\)/);
  assert.doesNotMatch(summary, /Spouse/);
  await shoot(page, '5-confirm');
  // The draft follows the wizard.
  await until(() => configOnDisk().onboardingDraft?.step === 'confirm', 'the draft at the confirm step');

  await page.keyboard.press('Enter'); // "Generate My Checklist" has the focus
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();

  const folder = join(home, 'Documents/Taxes/2025');
  const taxpayerText = readFileSync(join(folder, 'data', 'taxpayer.json'), 'utf8');
  const taxpayer = JSON.parse(taxpayerText);
  assert.deepEqual(Object.keys(taxpayer), [
    'taxYear',
    'filingStatus',
    'primary',
    'spouse',
    'dependents',
    'incomeTypes',
    'states',
    'mode',
    'workingDirectory',
  ]);
  assert.equal(taxpayer.taxYear, 2024);
  assert.equal(taxpayer.spouse, null);
  assert.equal(taxpayer.dependents[0].name, 'Kim Smith');
  assert.match(taxpayer.dependents[0].id, /^[0-9a-f-]{36}$/);
  assert.deepEqual(taxpayer.states, ['CA']);
  assert.equal(taxpayer.workingDirectory, folder);
  assert.equal(readFileSync(join(folder, 'data', '2024-checklist.md'), 'utf8').trim(), AI_CHECKLIST);
  const config = configOnDisk();
  assert.equal(config.onboarded, true);
  assert.equal(config.workingDirectory, folder);
  assert.equal(config.mode, 'full-service');
  assert.equal(config.taxYear, 2024);
  assert.equal(config.onboardingDraft, null);
  assert.deepEqual(outside, []);
  await page.close();
});

test('a saved draft at the profile step: Resume brings it back; Start over begins again and removes the draft', async () => {
  const draft = {
    step: 'profile',
    data: { workingDirectory: join(home, 'Drafted'), primaryFirstName: 'Rita', filingStatus: 'mfs', taxYear: 2024 },
    updatedAt: '2026-12-01T10:30:00.000Z',
  };
  let { page } = await firstRun({ ...FIRST_RUN, onboardingDraft: draft });
  let dialog = page.getByRole('dialog', { name: 'Resume where you left off?' });
  await dialog.waitFor();
  assert.match(
    await dialog.innerText(),
    /We saved your onboarding progress on .+\. Pick up at the previous step or start over\./,
  );
  await shoot(page, 'resume');
  await page.keyboard.press('Escape');
  assert.equal(await dialog.isVisible(), true, 'Escape does not throw the draft away');
  await dialog.getByRole('button', { name: 'Resume' }).click();
  await heading(page, 'Your filing profile');
  const primary = page.getByRole('group', { name: 'Primary taxpayer' });
  assert.equal(await primary.getByLabel('First name').inputValue(), 'Rita');
  assert.equal(await page.getByLabel('Filing status').inputValue(), 'mfs');
  assert.equal(await page.getByRole('group', { name: 'Spouse' }).count(), 1);
  await page.close();

  ({ page } = await firstRun({ ...FIRST_RUN, onboardingDraft: draft }));
  dialog = page.getByRole('dialog', { name: 'Resume where you left off?' });
  await dialog.getByRole('button', { name: 'Start over' }).click();
  await heading(page, 'Welcome to Ombrel');
  await until(() => configOnDisk().onboardingDraft === null, 'the draft removed');
  await page.waitForTimeout(1500); // longer than the draft's wait: starting over writes no new draft
  assert.equal(configOnDisk().onboardingDraft, null);
  await page.getByRole('button', { name: 'Get Started' }).click();
  await until(() => configOnDisk().onboardingDraft?.step === 'directory', 'a change is saved again');
  await page.close();
});

test('folders: one outside the allowed places is refused with a reason; an existing workspace is used as it is', async () => {
  const existing = join(home, 'Taxes', 'Existing');
  mkdirSync(join(existing, 'data'), { recursive: true });
  const kept =
    '{\n  "taxYear": 2023,\n  "filingStatus": "single",\n  "primary": {"firstName": "Eve", "lastName": "Old"},\n  "mode": "document-prep"\n}';
  writeFileSync(join(existing, 'data', 'taxpayer.json'), kept);
  const { page } = await firstRun();
  await page.getByRole('button', { name: 'Get Started' }).click();
  const typed = page.getByLabel('Folder path');
  await typed.fill('/etc/ombrel-taxes');
  await typed.press('Enter');
  const refusal = page.getByRole('alert');
  await refusal.waitFor();
  assert.match(
    await refusal.innerText(),
    /"\/etc\/ombrel-taxes" is outside the folders Ombrel may use\. Choose a folder inside your home folder \(.+\)\./,
  );
  await shoot(page, '1-directory-refused');

  await typed.fill(existing);
  await typed.press('Enter');
  await page.getByText('This folder already holds a tax workspace').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Continue' }).isDisabled(), true);
  await shoot(page, '1-directory-existing');
  await page.keyboard.press('Enter'); // "Use this workspace" has the focus
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  assert.equal(readFileSync(join(existing, 'data', 'taxpayer.json'), 'utf8'), kept);
  const config = configOnDisk();
  assert.equal(config.onboarded, true);
  assert.equal(config.workingDirectory, existing);
  assert.equal(config.taxYear, 2023);
  await page.close();
});

test('a password-protected return: a wrong password asks again, the right one fills only the empty fields', async () => {
  // The first test filled the default folder; a new user's default folder is empty.
  rmSync(join(home, 'Documents/Taxes/2025'), { recursive: true, force: true });
  const { page } = await firstRun();
  await page.getByRole('button', { name: 'Get Started' }).click();
  await page.getByRole('button', { name: 'Use Default' }).click();
  await page.getByText('Selected directory').waitFor();
  await page.getByRole('button', { name: 'Continue' }).click();
  page.once('dialog', (dialog) => dialog.accept(join(home, 'prior-return.pdf')));
  await page.getByRole('button', { name: /Click to select your previous tax return/ }).click();
  await page.getByText('Ready — Ombrel will extract your profile on the next step').waitFor();
  await shoot(page, '2-import-chosen');
  await page.getByRole('button', { name: 'Continue' }).click();

  await heading(page, 'Your filing profile');
  const primary = page.getByRole('group', { name: 'Primary taxpayer' });
  await primary.getByLabel('First name').fill('Robert'); // typed while the import runs
  const password = page.getByLabel('PDF password');
  await password.waitFor();
  await page.getByText('PDF is password-protected').waitFor();
  await shoot(page, '3-profile-password');
  assert.equal(await page.getByRole('button', { name: 'Unlock' }).isDisabled(), true);
  await password.fill('wrong');
  await password.press('Enter');
  await until(
    async () =>
      (await page.getByLabel('PDF password').count()) === 1 &&
      (await page.getByLabel('PDF password').inputValue()) === '',
    'asked again',
  );
  await page.getByText('PDF is password-protected').waitFor();
  await page.getByLabel('PDF password').fill('open-sesame');
  await page.getByRole('button', { name: 'Unlock' }).click();
  await page.getByText('Profile auto-filled from prior-return.pdf').waitFor({ timeout: 30_000 });
  await shoot(page, '3-profile-imported');
  assert.equal(await primary.getByLabel('First name').inputValue(), 'Robert');
  assert.equal(await primary.getByLabel('Last name').inputValue(), 'Lee');
  assert.equal(await page.getByLabel('Filing status').inputValue(), 'mfj');
  assert.equal(await page.getByRole('group', { name: 'Spouse' }).getByLabel('First name').inputValue(), 'Ann');
  assert.equal(await page.getByLabel('Full name').inputValue(), 'Kim Lee');
  assert.equal(await page.getByRole('button', { name: 'NY', exact: true }).getAttribute('aria-pressed'), 'true');
  await page.close();
});

test('at 900 px wide nothing spills sideways; without an answering model the standard checklist is written', async () => {
  writeFileSync(join(home, 'ai-down'), '');
  rmSync(join(home, 'Narrow'), { recursive: true, force: true });
  const { page } = await firstRun(FIRST_RUN, { width: 900, height: 700 });
  await page.getByRole('button', { name: 'Get Started' }).click();
  await page.getByLabel('Folder path').fill(join(home, 'Narrow'));
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('button', { name: 'Skip' }).click();
  const primary = page.getByRole('group', { name: 'Primary taxpayer' });
  await primary.getByLabel('First name').fill('Ned');
  await primary.getByLabel('Last name').fill('Narrow');
  await page.getByRole('button', { name: /Investments/ }).click();
  await page.getByRole('button', { name: 'TX', exact: true }).click();
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  await page.screenshot({ path: screenshotPath('onboarding-3-profile-900.png'), fullPage: true });
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('button', { name: 'Generate My Checklist' }).click();
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  const year = new Date().getFullYear() - 1;
  const checklist = readFileSync(join(home, 'Narrow', 'data', `${year}-checklist.md`), 'utf8');
  assert.match(checklist, new RegExp(`^# ${year} Tax Checklist\\n`));
  assert.match(
    checklist,
    /## Income Documents\n- \[ \] 1099-B \(stock sales\)\n- \[ \] 1099-DIV \(dividends\)\n- \[ \] 1099-INT \(interest\)\n/,
  );
  rmSync(join(home, 'ai-down'));
  assert.equal(existsSync(join(home, 'Narrow', 'data', 'taxpayer.json')), true);
  await page.close();
});

test('a checklist that cannot be saved leaves the wizard on the confirm step with the error, and a retry completes', async () => {
  const year = new Date().getFullYear() - 1;
  const folder = join(home, 'Blocked');
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(join(folder, 'data', `${year}-checklist.md`), { recursive: true }); // a folder where the file goes
  const { page } = await firstRun();
  await page.getByRole('button', { name: 'Get Started' }).click();
  await page.getByLabel('Folder path').fill(folder);
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('button', { name: 'Skip' }).click();
  const primary = page.getByRole('group', { name: 'Primary taxpayer' });
  await primary.getByLabel('First name').fill('Fay');
  await primary.getByLabel('Last name').fill('Blocked');
  await page.getByRole('button', { name: /W-2 Employment/ }).click();
  await page.getByRole('button', { name: 'OH', exact: true }).click();
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('button', { name: 'Continue' }).click();
  const generate = page.getByRole('button', { name: 'Generate My Checklist' });
  await generate.click();

  const error = page.getByRole('alert');
  await error.waitFor();
  assert.match(await error.innerText(), /^Error: Could not save your checklist: /);
  await heading(page, 'Everything look right?');
  assert.equal(await generate.isDisabled(), false);
  assert.equal(await page.getByRole('button', { name: 'Back' }).isDisabled(), false);
  await shoot(page, '5-confirm-failed');
  assert.equal(existsSync(join(folder, 'data', 'taxpayer.json')), false, 'no half-made workspace is left');
  assert.notEqual(configOnDisk().onboarded, true);

  rmSync(join(folder, 'data', `${year}-checklist.md`), { recursive: true });
  await generate.click();
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  assert.equal(JSON.parse(readFileSync(join(folder, 'data', 'taxpayer.json'), 'utf8')).primary.lastName, 'Blocked');
  assert.equal(configOnDisk().workingDirectory, folder);
  await page.close();
});

test('a previous return shows its progress while the form stays usable; one that cannot be read offers another file and OCR', async () => {
  writeFileSync(
    join(home, 'slow-return.txt'),
    `slow-return ${'Form 1040 for 2024, Bob and Ann Lee, New York. '.repeat(3)}`,
  );
  writeFileSync(join(home, 'unreadable-return.txt'), 'unreadable-return');
  const { page } = await firstRun();
  await page.getByRole('button', { name: 'Get Started' }).click();
  await page.getByLabel('Folder path').fill(join(home, 'Imports'));
  await page.getByRole('button', { name: 'Continue' }).click();
  page.once('dialog', (dialog) => dialog.accept(join(home, 'slow-return.txt')));
  await page.getByRole('button', { name: /Click to select your previous tax return/ }).click();
  await page.getByRole('button', { name: 'Continue' }).click();

  await page.getByText('Processing slow-return.txt...').waitFor();
  await page.getByText('You can start filling in the form below while we extract data').waitFor();
  await page.getByRole('group', { name: 'Primary taxpayer' }).getByLabel('Last name').fill('Typed');
  await shoot(page, '3-profile-processing');
  await page.getByText('Profile auto-filled from slow-return.txt').waitFor({ timeout: 30_000 });
  const primary = page.getByRole('group', { name: 'Primary taxpayer' });
  assert.equal(await primary.getByLabel('First name').inputValue(), 'Bob');
  assert.equal(await primary.getByLabel('Last name').inputValue(), 'Typed', 'what was typed meanwhile is kept');

  await page.getByRole('button', { name: 'Back' }).click();
  page.once('dialog', (dialog) => dialog.accept(join(home, 'unreadable-return.txt')));
  await page.getByRole('button', { name: /Click to choose a different file/ }).click();
  await page.getByText('unreadable-return.txt', { exact: true }).waitFor();
  await page.getByRole('button', { name: 'Continue' }).click();
  await page
    .getByText("Couldn't extract from unreadable-return.txt — please fill in manually")
    .waitFor({ timeout: 30_000 });
  await page.getByText(/📸 Scanned PDFs need OCR support —/).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Try another' }).count(), 1);
  assert.equal(await primary.getByLabel('First name').inputValue(), 'Bob', 'a failed import changes nothing');
  await shoot(page, '3-profile-failed');
  await page.getByRole('button', { name: 'Install' }).click();
  await page.getByRole('dialog', { name: 'OCR Support' }).waitFor();
  await page.close();
});

// Drops a file made in the page on `target`, as a person dragging it from their file manager.
async function dropFile(page, target, name, text) {
  const transfer = await page.evaluateHandle(
    ([fileName, contents]) => {
      const data = new DataTransfer();
      data.items.add(new File([contents], fileName));
      return data;
    },
    [name, text],
  );
  await target.dispatchEvent('dragover', { dataTransfer: transfer });
  await target.dispatchEvent('drop', { dataTransfer: transfer });
}

test('a previous return dropped on the wizard is read as a chosen one; a kind it cannot read is refused in words', async () => {
  const { page } = await firstRun();
  await page.getByRole('button', { name: 'Get Started' }).click();
  await page.getByLabel('Folder path').fill(join(home, 'Dropped'));
  await page.getByRole('button', { name: 'Continue' }).click();

  const area = page.getByRole('button', { name: /Click to select your previous tax return/ });
  await dropFile(page, area, 'notes.docx', 'not a return');
  await page.getByRole('alert').getByText('Only PDF, Markdown and text files can be read: notes.docx').waitFor();
  // Beside the area, a file is refused rather than opened in place of the application.
  const stray = await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['dropped beside the area'], 'stray.txt'));
    const heading = document.querySelector('h1');
    const over = new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true });
    const drop = new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true });
    return { over: !heading.dispatchEvent(over), effect: data.dropEffect, drop: !heading.dispatchEvent(drop) };
  });
  assert.deepEqual(stray, { over: true, effect: 'none', drop: true });
  await page.getByRole('button', { name: 'Skip' }).click();

  await page.getByText('Have a previous tax return?').waitFor();
  const returnText = `Form 1040 for 2024, Bob and Ann Lee, New York. `.repeat(3);
  await dropFile(page, page.getByTestId('import-status'), 'dropped-return.txt', returnText);
  await page.getByText('Profile auto-filled from dropped-return.txt').waitFor({ timeout: 30_000 });
  const primary = page.getByRole('group', { name: 'Primary taxpayer' });
  assert.equal(await primary.getByLabel('First name').inputValue(), 'Bob');
  assert.equal(readFileSync(join(home, '.ombrel', 'dropped', 'dropped-return.txt'), 'utf8'), returnText);
  await shoot(page, '3-profile-dropped');
  await page.close();
});
