// The AI Tax Advisor page in browser mode on a small household: a W-2 and a 1099-NEC. Answers
// change the required forms and the completion at once; the filing status is written back to
// the taxpayer document and is still there after a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotPath, startSession } from './support/ombrel.mjs';

let session;

before(async () => {
  session = await startSession({
    prefix: 'ombrel-advisor-',
    documents: {
      taxpayer: { taxYear: 2025, primaryFirstName: 'Ada' },
      'income/w2-acme': { employerName: 'Acme Corp', wages: 50000, fedWithholding: 4000 },
      'income/1099-nec-client': { payerName: 'Client Co', nonemployeeComp: 12000 },
    },
  });
});

after(() => session?.stop());

async function openAdvisor() {
  const opened = await session.openApp();
  const nav = opened.page.getByRole('navigation', { name: 'Main navigation' });
  await nav.getByRole('button', { name: 'AI Tax Advisor' }).click();
  await opened.page.getByRole('heading', { name: 'Uploaded Documents' }).waitFor();
  return { ...opened, nav };
}

const completion = (page) => page.getByTestId('advisor-completion').textContent();
const formStatus = (page, id) => page.locator(`.advisor-forms li[data-form="${id}"] .advisor-badge`).textContent();
const taxpayer = () => JSON.parse(readFileSync(join(session.data, 'taxpayer.json'), 'utf8'));

test('answering updates the forms and the completion at once, and the filing status is kept', async () => {
  let { page, nav } = await openAdvisor();
  // The filing status is asked once: as a question, not a second time as an uncertain field.
  await page.getByRole('heading', { name: '3 item(s) need your attention' }).waitFor();
  assert.equal(await page.getByText(/filing status\?$/).count(), 1);
  assert.equal(await page.getByText('Review what AI found and answer any remaining questions').count(), 1);
  const w2 = page.getByRole('article', { name: 'W-2 from Acme Corp' });
  assert.equal(await w2.getByText('Processed').count(), 1);
  assert.equal(await w2.getByText('$50,000').count(), 2); // wages and Medicare wages
  assert.equal(await w2.getByLabel('High confidence').count(), 4);
  assert.equal(await completion(page), '70%');
  assert.equal(await formStatus(page, 'ScheduleC'), 'included');
  assert.equal(await formStatus(page, 'ScheduleE'), 'uncertain');
  assert.equal(await page.getByText('Step 2 of 4').count(), 1);
  await page.setViewportSize({ width: 1280, height: 2000 });
  await page.screenshot({ path: screenshotPath('tax-advisor-light.png') });

  // The filing status: the card goes, the score reaches 100, the taxpayer document has "mfj".
  const status = page.getByRole('article', { name: "What's your filing status?" });
  assert.equal(await status.getByText('Question needed').count(), 1);
  await status.getByRole('button', { name: 'Married Filing Jointly' }).click();
  await status.waitFor({ state: 'detached' });
  await page.getByRole('heading', { name: '3 item(s) need your attention' }).waitFor();
  assert.equal(await completion(page), '100%');
  assert.equal(taxpayer().filingStatus, 'mfj');
  assert.equal(taxpayer().primaryFirstName, 'Ada');

  // A rental: Schedule E becomes required at once.
  await page
    .getByRole('article', { name: 'Did you rent out any property this year?' })
    .getByRole('button', { name: 'Yes' })
    .click();
  await page.locator('.advisor-forms li[data-form="Form8582"]').waitFor();
  assert.equal(await formStatus(page, 'ScheduleE'), 'included');

  // The number question answers on Enter.
  const dependents = page.getByRole('article', { name: 'How many dependents do you have?' });
  await dependents.getByPlaceholder('Type your answer...').fill('2');
  await dependents.getByPlaceholder('Type your answer...').press('Enter');
  await page.locator('.advisor-forms li[data-form="Schedule8812"]').waitFor();
  assert.equal(await formStatus(page, 'Schedule8812'), 'included');

  await nav.getByRole('button', { name: 'Dark' }).click();
  await page.screenshot({ path: screenshotPath('tax-advisor-dark.png') });
  await nav.getByRole('button', { name: 'Light' }).click();
  await page.close();

  // After a reload the page is rebuilt from the workspace: the filing status is there.
  ({ page } = await openAdvisor());
  await page.locator('.advisor-forms li[data-form="Schedule8812"]').waitFor();
  assert.equal(await completion(page), '100%');
  assert.equal(await page.getByRole('article', { name: "What's your filing status?" }).count(), 0);
  assert.equal(await formStatus(page, 'ScheduleE'), 'included');

  // A saved document is followed: a 1099-INT brings Schedule B.
  await session.invoke('write_document', {
    name: 'income/1099-int-bank',
    value: { payerName: 'Bank', interestIncome: 40 },
  });
  await page.locator('.advisor-forms li[data-form="ScheduleB"]').waitFor();
  assert.equal(await page.getByRole('article', { name: '1099-INT from Bank' }).count(), 1);

  // "View Source" opens the income section of the review.
  await page.getByRole('article', { name: 'W-2 from Acme Corp' }).getByRole('button', { name: 'View Source' }).click();
  await page.getByRole('heading', { name: 'Income', level: 2 }).waitFor();
  await page.close();
});

test('sections, the step bar and "Ask Zeru" lead to the review and the voice advisor', async () => {
  let { page } = await openAdvisor();
  const status = page.getByRole('complementary', { name: 'Completion Status' });
  await status.getByRole('button', { name: /Rental Property/ }).click();
  await page.getByRole('heading', { name: 'Income', level: 2 }).waitFor();
  await page.close();

  ({ page } = await openAdvisor());
  assert.equal(await page.getByText('Step 2 of 4').count(), 1);
  await page.getByRole('button', { name: 'Next →' }).click();
  await page.getByRole('heading', { name: 'Review & Export', level: 2 }).waitFor();
  await page.close();

  ({ page } = await openAdvisor());
  await page.getByRole('button', { name: 'Ask Zeru' }).click();
  await page.getByRole('heading', { name: 'Tax Advisor — Zeru', level: 1 }).waitFor();
  await page.close();
});
