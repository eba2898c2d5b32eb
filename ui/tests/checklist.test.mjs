// The Checklist page in browser mode on a workspace holding a checklist and a W-2: the Markdown
// with its sections, table and progress; check boxes by mouse and by keyboard; an edit made by
// another program appearing on its own; raw typing kept when the file changes meanwhile; and an
// item opening its form in the detail view, whose save reaches the tax summary.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotPath, startSession, until } from './support/ombrel.mjs';

const CHECKLIST = [
  '# 2025 Tax Checklist',
  '',
  '## W-2 Employment Income',
  '  - [ ] W-2 from Acme Corp',
  '- [x] Last pay stub of the year',
  '',
  '## 1099 Income Forms',
  '- [ ] 1099-INT from First Bank',
  '',
  '| Form | Where to find it |',
  '|---|---|',
  '| 1099-INT | the bank’s tax documents page |',
  '',
  '## Deductions',
  '- [ ] Charitable donation receipts',
  '',
].join('\n');

let session;
let checklistPath;

before(async () => {
  session = await startSession({
    prefix: 'ombrel-checklist-',
    documents: {
      taxpayer: { taxYear: 2025, filingStatus: 'single', primaryFirstName: 'Ada' },
      'income/w2s': [{ employerName: 'Acme Corp', wages: 50000, fedWithholding: 4000 }],
    },
    prepare: ({ data }) => writeFileSync(join(data, '2025-checklist.md'), CHECKLIST),
  });
  checklistPath = join(session.data, '2025-checklist.md');
});

after(() => session?.stop());

const onDisk = () => readFileSync(checklistPath, 'utf8');

// Another program saving the file: a temporary file renamed over it, as editors do.
function saveFromOutside(text) {
  writeFileSync(`${checklistPath}.editor-tmp`, text);
  renameSync(`${checklistPath}.editor-tmp`, checklistPath);
}

async function openChecklist(options = {}) {
  const opened = await session.openApp(options);
  await opened.page.getByRole('heading', { name: '2025 Tax Documents' }).waitFor();
  await opened.page.getByText('● Watching').waitFor();
  return opened;
}

const summary = (page) => page.locator('.checklist-summary').textContent();

test('the checklist shows its sections, table and progress, and check boxes tick the file', async () => {
  writeFileSync(checklistPath, CHECKLIST);
  const { page, outside } = await openChecklist();
  assert.equal(await summary(page), '1 of 4 documents gathered (25%)');
  assert.equal(await page.locator('h2.checklist-section').count(), 3);
  assert.match(await page.locator('h2.checklist-section').first().innerText(), /💼\s*W-2 Employment Income/);
  assert.equal(await page.getByRole('cell', { name: 'the bank’s tax documents page' }).count(), 1);
  assert.equal(await page.getByRole('progressbar', { name: 'Documents gathered' }).getAttribute('aria-valuenow'), '25');

  // The first task line is indented: ticking it keeps the indentation.
  await page.getByRole('checkbox', { name: 'W-2 from Acme Corp' }).click();
  await until(() => onDisk().includes('\n  - [x] W-2 from Acme Corp\n'), 'the tick on disk');
  await until(async () => (await summary(page)) === '2 of 4 documents gathered (50%)', 'the progress');
  await page.getByText(/^Saved /).waitFor();

  // By keyboard: Space on a focused check box.
  // A key pressed while the list redraws after the first save can be lost, as it can for a user:
  // press again only when the box still shows its tick a while later.
  const stub = page.getByRole('checkbox', { name: 'Last pay stub of the year' });
  let pressedAt = 0;
  await until(async () => {
    if (onDisk().includes('\n- [ ] Last pay stub of the year\n')) return true;
    if (Date.now() - pressedAt > 2000 && (await stub.isChecked())) {
      await stub.focus();
      await page.keyboard.press('Space');
      pressedAt = Date.now();
    }
    return false;
  }, 'the untick on disk');
  assert.equal(onDisk().replace('  - [x] W-2', '  - [ ] W-2').replace('- [ ] Last pay', '- [x] Last pay'), CHECKLIST);
  await page.screenshot({ path: screenshotPath('checklist-light.png'), fullPage: true });

  // Alt+Up moves an item above its neighbour, as dragging does.
  await page.getByRole('button', { name: 'Charitable donation receipts' }).focus();
  await page.keyboard.press('Alt+ArrowUp');
  await until(
    () =>
      onDisk().includes('## 1099 Income Forms\n- [ ] Charitable donation receipts\n- [ ] 1099-INT from First Bank\n'),
    'the moved line on disk',
  );
  assert.deepEqual(outside, []);
  await page.close();
});

test('an edit saved by another program appears on its own, and a toggle from the older copy keeps it', async () => {
  writeFileSync(checklistPath, CHECKLIST);
  const { page } = await openChecklist({ colorScheme: 'dark' });
  const added = CHECKLIST.replace('## Deductions\n', '## Deductions\n- [ ] Property tax bill\n').replace(
    '## W-2 Employment Income\n',
    '## W-2 Employment Income\n- [ ] W-2 from Blue River Labs\n',
  );
  saveFromOutside(added);
  await page.getByRole('checkbox', { name: 'Property tax bill' }).waitFor();
  assert.equal(await summary(page), '1 of 6 documents gathered (17%)');

  // Another program adds a line above the item just before the user ticks it: the host ticks
  // the item where it now is and keeps the added line.
  saveFromOutside(added.replace('## 1099 Income Forms\n', '## 1099 Income Forms\n- [ ] 1099-DIV from Fund Co\n'));
  await page.getByRole('checkbox', { name: '1099-INT from First Bank' }).click();
  await until(() => onDisk().includes('- [x] 1099-INT from First Bank'), 'the tick on disk');
  assert.match(onDisk(), /- \[ \] 1099-DIV from Fund Co\n- \[x\] 1099-INT from First Bank/);
  await page.getByRole('checkbox', { name: '1099-DIV from Fund Co' }).waitFor();
  await page.screenshot({ path: screenshotPath('checklist-dark.png'), fullPage: true });
  await page.close();
});

test('typing in the raw text is saved, and a change from outside meanwhile does not replace it', async () => {
  writeFileSync(checklistPath, CHECKLIST);
  const { page } = await openChecklist();
  await page.getByRole('button', { name: 'Edit Raw' }).click();
  const raw = page.getByRole('textbox', { name: 'Checklist Markdown' });
  await raw.press('Control+End');
  await raw.pressSequentially('- [ ] Form 1098-T');
  await until(() => onDisk().endsWith('- [ ] Form 1098-T'), 'the typed line on disk');

  // Typing again, and another program saves before the typing is saved.
  await raw.pressSequentially(' from the college');
  saveFromOutside(`${CHECKLIST}- [ ] Added elsewhere\n`);
  await page.getByText('The checklist file was changed outside Ombrel while you were typing.').waitFor();
  assert.match(await raw.inputValue(), /Form 1098-T from the college$/);
  await page.screenshot({ path: screenshotPath('checklist-raw-conflict.png'), fullPage: true });
  await page.getByRole('button', { name: 'Load the changed file' }).click();
  assert.match(await raw.inputValue(), /Added elsewhere\n$/);
  await page.getByRole('button', { name: 'Preview' }).click();
  await page.getByRole('checkbox', { name: 'Added elsewhere' }).waitFor();
  await page.close();
});

test('an item opens its form in the detail view; saving it changes the tax summary', async () => {
  writeFileSync(checklistPath, CHECKLIST);
  const { page } = await openChecklist();
  // By keyboard: Enter on the item's text.
  await page.getByRole('button', { name: '1099-INT from First Bank' }).focus();
  await page.keyboard.press('Enter');
  const panel = page.getByRole('complementary', { name: 'Detail' });
  const form = panel.getByRole('region', { name: '1099-INT Interest Income' });
  await form.getByLabel('Payer Name').fill('First Bank');
  await form.getByLabel('Box 1: Interest income').fill('1,250');
  await page.screenshot({ path: screenshotPath('checklist-detail.png'), fullPage: true });
  await form.getByRole('button', { name: 'Save' }).click();
  await form.getByRole('status').filter({ hasText: 'Saved to income/1099-int' }).waitFor();
  const saved = JSON.parse(readFileSync(join(session.data, 'income', '1099-int.json'), 'utf8'));
  assert.equal(saved.interestIncome, 1250);

  await panel.getByRole('button', { name: 'Close detail panel' }).click();
  await panel.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'AI Tax Advisor' }).click();
  await page.getByRole('button', { name: 'Switch to Expert Mode' }).click();
  const agi = page.getByLabel('Tax summary').getByTestId('summary-adjusted-gross-income');
  await until(async () => (await agi.textContent()) === '$51,250', 'the summary with the interest');
  await page.close();
});

test("the export dialog's notice counts the checklist as the file holds it", async () => {
  writeFileSync(checklistPath, CHECKLIST);
  const { page } = await openChecklist();
  await page.getByRole('button', { name: 'AI Settings' }).click();
  // Ticked elsewhere while the Checklist page is closed.
  saveFromOutside(CHECKLIST.replaceAll('- [ ] W-2 from', '- [x] W-2 from').replace('- [ ] 1099-INT', '- [x] 1099-INT'));
  await page.keyboard.press('Control+Shift+E');
  const dialog = page.getByRole('dialog', { name: 'Export Tax Return' });
  await dialog.getByText('3/4 items complete (75%). Some documents may be missing.').waitFor();
  await page.close();
});
