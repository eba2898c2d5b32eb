// Settings → "Import a document" in browser mode, as a user tries it: a text PDF read by the AI
// model (a stand-in OpenRouter on loopback), an encrypted PDF unlocked with its password, a
// scanned page read by the built-in recognition with its progress line, and a bank's CSV. The
// OCR Support dialog on Linux without Homebrew shows the built-in engine and the distribution's
// packages. Files are made on the spot: the PDF written by hand, encrypted by qpdf, the scan
// drawn by pdftoppm.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotPath, startSession, textPdf } from './support/ombrel.mjs';

const W2_LINES = [
  'Form W-2 Wage and Tax Statement 2025',
  'Employer: Acme Widgets Inc, 100 Main Street, Springfield IL',
  'Employee social security number: 123-45-6789',
  'Box 1 Wages, tips, other compensation: 52000.00',
  'Box 2 Federal income tax withheld: 4100.00',
];
const MODEL_ANSWER = '{"documentType":"W-2","employer":"Acme Widgets Inc","box1":52000,"box2":4100,"confidence":0.91}';

let session;
let home;
let model;
const prompts = [];

before(async () => {
  model = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      prompts.push(body);
      response.setHeader('Content-Type', 'application/json');
      response.end(
        JSON.stringify({ id: 'gen-1', choices: [{ message: { role: 'assistant', content: MODEL_ANSWER } }] }),
      );
    });
  });
  await new Promise((done) => model.listen(0, '127.0.0.1', done));
  session = await startSession({
    prefix: 'ombrel-intake-',
    config: (home) => ({
      onboarded: true,
      workingDirectory: join(home, 'Taxes'),
      taxYear: 2025,
      mode: 'full-service',
      aiProvider: 'openrouter',
      aiConsentGiven: true,
    }),
    prepare: ({ home, env }) => {
      makeFiles(home);
      env.OMBREL_OPENROUTER_URL = `http://127.0.0.1:${model.address().port}`;
    },
  });
  home = session.home;
  await session.invoke('set_app_config_value', { key: 'openrouterApiKey', value: 'sk-or-v1-test' });
});

after(async () => {
  await session?.stop();
  model?.close();
});

// The documents the user imports: a text PDF, its encrypted copy, a scan of it and a bank CSV.
function makeFiles(home) {
  writeFileSync(join(home, 'w2.pdf'), textPdf(W2_LINES), 'latin1');
  execFileSync('qpdf', [
    '--encrypt',
    's3cret',
    'owner-pass',
    '256',
    '--',
    join(home, 'w2.pdf'),
    join(home, 'locked.pdf'),
  ]);
  execFileSync('pdftoppm', ['-png', '-gray', '-r', '150', '-singlefile', join(home, 'w2.pdf'), join(home, 'scan')]);
  writeFileSync(
    join(home, 'bank.csv'),
    '\uFEFFDate,Payee,Amount\n2025-01-03,"Acme, Inc.","$1,200.50"\n2025-01-09,Corner Cafe,-12.40\n',
  );
}

async function openImportCard(colorScheme = 'light') {
  const { page } = await session.open({ colorScheme });
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  await page.getByRole('button', { name: 'AI Settings' }).click();
  const card = page.getByRole('region', { name: 'Import a document' });
  await card.waitFor();
  return { page, card };
}

async function read(card, file) {
  await card.getByLabel('File path').fill(join(home, file));
  await card.getByRole('button', { name: 'Read document' }).click();
}

const summary = async (card) => (await card.locator('.extraction-summary').innerText()).replace(/\s+/g, ' ');

test('a text PDF is read by the model and its values are shown as a table', async () => {
  const { page, card } = await openImportCard();
  await read(card, 'w2.pdf');
  const result = card.getByTestId('extraction-result');
  await result.waitFor();
  assert.equal(await summary(card), 'Type W-2 Method Page text read by the AI model Confidence 91%');
  assert.equal(
    await result
      .getByRole('row', { name: /employer/ })
      .getByRole('cell')
      .textContent(),
    'Acme Widgets Inc',
  );
  assert.equal(await result.getByRole('row', { name: /box1/ }).getByRole('cell').textContent(), '52000');
  const sent = prompts.at(-1);
  assert.match(sent, /Wage and Tax Statement/);
  assert.doesNotMatch(sent, /123-45-6789/);
  await card.screenshot({ path: screenshotPath('import-text-pdf.png') });
  await page.close();
});

test('an encrypted PDF asks for its password, says when it is wrong, and opens with the right one', async () => {
  const { page, card } = await openImportCard();
  await read(card, 'locked.pdf');
  await card.getByText('PDF is password-protected').waitFor();
  await card.getByLabel('Password').fill('guess');
  await card.getByRole('button', { name: 'Unlock' }).click();
  await card.getByText('that password did not open it').waitFor();
  await card.screenshot({ path: screenshotPath('import-password.png') });
  await card.getByLabel('Password').fill('s3cret');
  await card.getByRole('button', { name: 'Unlock' }).click();
  await card.getByTestId('extraction-result').waitFor();
  assert.match(await summary(card), /^Type W-2 Method Page text read by the AI model/);
  await page.close();
});

test('a scanned page shows its progress and is read by the built-in recognition (dark theme)', async () => {
  const { page, card } = await openImportCard('dark');
  const before = prompts.length;
  await read(card, 'scan.png');
  await card
    .getByRole('status')
    .filter({ hasText: /Reading/ })
    .waitFor();
  const progressLines = [];
  const result = card.getByTestId('extraction-result');
  while (!(await result.isVisible())) {
    const status = card.locator('.extraction-progress');
    if (await status.isVisible()) progressLines.push(await status.textContent().catch(() => ''));
    await page.waitForTimeout(20);
  }
  assert.ok(progressLines.includes('Reading page 1 of 1'), `progress seen: ${progressLines.join(' | ')}`);
  assert.match(await summary(card), /^Type W-2 Method Character recognition, read by the AI model Confidence 91%$/);
  assert.equal(prompts.length, before + 1);
  assert.match(prompts.at(-1), /Wage and Tax Statement/);
  await card.screenshot({ path: screenshotPath('import-scan-dark.png') });
  await page.close();
});

test('a bank CSV becomes rows with quoted commas kept in their cell', async () => {
  const { page, card } = await openImportCard();
  await read(card, 'bank.csv');
  const result = card.getByTestId('extraction-result');
  await result.waitFor();
  assert.equal(await summary(card), 'Type spreadsheet Method CSV table Confidence 90%');
  assert.deepEqual(await result.locator('thead th').allTextContents(), ['Date', 'Payee', 'Amount']);
  assert.deepEqual(await result.locator('tbody tr').first().locator('td').allTextContents(), [
    '2025-01-03',
    'Acme, Inc.',
    '1200.5',
  ]);
  await result.getByText('2 rows').waitFor();
  await card.screenshot({ path: screenshotPath('import-csv.png') });
  await page.close();
});

test('a file that is not what its name says is reported, and an unknown kind is explained', async () => {
  writeFileSync(join(home, 'fake.png'), 'not a picture');
  writeFileSync(join(home, 'letter.docx'), 'word processor');
  const { page, card } = await openImportCard();
  await read(card, 'fake.png');
  await card.getByRole('alert').filter({ hasText: 'Error: The file is not an image that can be read' }).waitFor();
  await read(card, 'letter.docx');
  await card.getByText('This kind of file cannot be read.').waitFor();
  await read(card, '../../etc/passwd.csv');
  await card
    .getByRole('alert')
    .filter({ hasText: /^Error: / })
    .waitFor();
  await page.close();
});

test('on Linux without Homebrew the OCR dialog shows the built-in engine and the distribution packages', async () => {
  const { page } = await openImportCard();
  await page.getByTestId('ocr-state').filter({ hasText: 'Installed and ready' }).waitFor();
  await page.getByRole('button', { name: 'Configure' }).click();
  const dialog = page.getByRole('dialog', { name: 'OCR Support' });
  await dialog.locator('.ocr-status').waitFor();
  const first = await dialog.locator('.ocr-status li').first().innerText();
  assert.match(first, /^✓ Built-in recognition \(tesseract 5\.\d+\.\d+\): ready/);
  await dialog.getByText('sudo apt install python3-pil tesseract-ocr').waitFor();
  await dialog.getByText('python3 -m pip install --user pytesseract').waitFor();
  assert.equal(await dialog.getByText(/curl/).count(), 0);
  assert.equal(await dialog.getByRole('button', { name: 'Install OCR support' }).isDisabled(), true);
  await page.screenshot({ path: screenshotPath('ocr-dialog-linux.png') });
  await page.close();
});
