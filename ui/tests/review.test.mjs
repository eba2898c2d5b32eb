// The return review as a new user works through it in browser mode: personal details, a W-2
// and a 1099-INT typed in by hand, a dependent, standard against itemized, a bad amount, the
// review panel's findings, the packet preview, every section in light and dark, and how long a
// save takes to reach the summary on the 30-document household.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { repo, screenshotPath, startSession, until } from './support/ombrel.mjs';

let session;
let workspace;

before(async () => {
  session = await startSession({ prefix: 'ombrel-review-' });
  workspace = session.workspace;
});

after(() => session?.stop());

const documentOnDisk = (name) => {
  const path = join(workspace, 'data', `${name}.json`);
  return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : null;
};

// A fresh workspace holding a copy of a fixture's documents (or nothing).
function useWorkspace(fixture) {
  // The server may still be finishing the last test's computation, whose notes make
  // data/review while the copy runs: then the copy starts again.
  for (let attempt = 1; ; attempt += 1) {
    rmSync(join(workspace, 'data'), { recursive: true, force: true });
    mkdirSync(join(workspace, 'data'), { recursive: true });
    try {
      if (fixture)
        cpSync(join(repo, 'tests', 'fixtures', fixture, 'data'), join(workspace, 'data'), { recursive: true });
      return;
    } catch (error) {
      if (error.code !== 'EEXIST' || attempt === 5) throw error;
    }
  }
}

async function openReview(options = {}) {
  const opened = await session.open(options);
  const { page } = opened;
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  await page.getByRole('button', { name: 'AI Tax Advisor' }).click();
  await page.getByRole('button', { name: 'Switch to Expert Mode' }).click();
  return opened;
}

const sections = (page) => page.getByRole('navigation', { name: 'Review sections' });
const openSection = (page, title) => sections(page).getByRole('button', { name: title }).click();
const summaryFigure = (page, id) => page.getByLabel('Tax summary').getByTestId(`summary-${id}`);
const section = (page) => page.locator('section.review-section');
const saved = (page) =>
  until(async () => (await section(page).getByTestId('save-status').textContent()) === 'Saved', 'the save');

test('a new user enters their details, a W-2, a 1099-INT and a dependent, and the return follows', async () => {
  useWorkspace(null);
  const { page } = await openReview();

  // Personal Information: names apart for the taxpayer; the SSN shows masked once left.
  await section(page).getByLabel('Filing Status').selectOption('single');
  await section(page).getByLabel('First Name', { exact: true }).fill('Avery');
  await section(page).getByLabel('Last Name', { exact: true }).fill('Stone');
  const ssn = section(page).getByLabel('Social Security Number');
  await ssn.fill('123-45-6789');
  await ssn.blur();
  assert.equal(await ssn.inputValue(), '•••-••-6789');
  await section(page).getByLabel('Date of Birth').fill('1960-06-15');
  await section(page).getByLabel('Street Address').fill('12 Palmetto Row');
  await section(page).getByLabel('City').fill('Columbia');
  await section(page).getByLabel('State', { exact: true }).fill('SC');
  await section(page).getByLabel('ZIP Code').fill('29201');
  await saved(page);
  // Born 1960-06-15: 65 on January 1, 2026, so the flag follows the date of birth.
  await until(() => documentOnDisk('taxpayer')?.primaryIsOver65 === true, 'the 65-or-older flag');
  const taxpayer = documentOnDisk('taxpayer');
  assert.equal(taxpayer.primarySSN, '123456789');
  assert.equal(taxpayer.primaryFirstName, 'Avery');
  assert.equal(taxpayer.primaryLastName, 'Stone');

  // Income: a W-2 typed in by hand, amounts as people write them.
  await openSection(page, 'Income');
  await section(page).getByText('No income documents found.', { exact: false }).waitFor();
  await section(page).getByLabel('Add an income document').selectOption('w2');
  await section(page).getByRole('button', { name: 'Add', exact: true }).click();
  const w2 = section(page).locator('[data-record="w2"]');
  await w2.getByLabel('Employer Name').fill('Harbor Freight Lines');
  await w2.getByLabel('Employer EIN').fill('57-1234567');
  await w2.getByLabel('Box 1: Wages, tips, other compensation').fill('42,000.00');
  await w2.getByLabel('Box 2: Federal income tax withheld').fill('$4,100');
  await w2.getByLabel('Box 2: Federal income tax withheld').blur();
  assert.equal(await w2.getByLabel('Box 1: Wages, tips, other compensation').inputValue(), '$42,000.00');
  await until(
    async () => (await summaryFigure(page, 'total-income').textContent()) === '$42,000',
    'line 9 to show the wages',
  );
  assert.deepEqual(
    { wages: documentOnDisk('income/w2').wages, fedWithholding: documentOnDisk('income/w2').fedWithholding },
    { wages: 42000, fedWithholding: 4100 },
  );
  await until(async () => (await summaryFigure(page, 'refund').count()) === 1, 'a refund');
  const refundWithW2 = await summaryFigure(page, 'refund').textContent();

  // A 1099-INT next to it raises total income by the interest.
  await section(page).getByLabel('Add an income document').selectOption('1099-int');
  await section(page).getByRole('button', { name: 'Add', exact: true }).click();
  const interest = section(page).locator('[data-record="1099-int"]');
  await interest.getByLabel(/Payer/).first().fill('Palmetto Savings');
  await interest.getByLabel(/Box 1/).first().fill('1,250');
  await until(
    async () => (await summaryFigure(page, 'total-income').textContent()) === '$43,250',
    'the interest in line 9',
  );
  await until(async () => (await summaryFigure(page, 'refund').textContent()) !== refundWithW2, 'the refund to follow');

  // The Tax Computation section shows line 1a with the wages.
  await openSection(page, 'Tax Computation');
  const line1a = page.locator('tr[data-line="1a"]');
  await line1a.waitFor();
  assert.equal(await line1a.getByRole('cell').textContent(), '$42,000');
  assert.match(await line1a.getByRole('rowheader').textContent(), /Form 1040, line 1a$/);

  // A dependent: a row with a fresh id, 12 months by default.
  await openSection(page, 'Personal Information');
  await section(page).getByRole('button', { name: '+ Add dependent' }).click();
  const child = section(page).locator('.list-row').first();
  await child.getByLabel('Full Name').fill('Rowan Stone');
  await child.getByLabel('SSN').fill('987654321');
  await child.getByLabel('Date of Birth').fill('2016-03-02');
  await child.getByLabel('Relationship').selectOption('son');
  await saved(page);
  await until(() => documentOnDisk('taxpayer')?.dependents?.[0]?.relationship === 'son', 'the dependent on disk');
  const [dependent] = documentOnDisk('taxpayer').dependents;
  assert.match(dependent.id, /^[0-9a-f-]{36}$/);
  assert.equal(dependent.monthsLived, 12);
  await openSection(page, 'Credits');
  await section(page).getByText('1 qualifying child under 17 with SSN', { exact: false }).waitFor();
  await page.close();
});

test('standard against itemized: forcing a method moves the deduction, and a bad amount saves nothing', async () => {
  const { page } = await openReview();
  await openSection(page, 'Deductions');
  const comparison = section(page).getByTestId('deduction-comparison');
  await comparison.waitFor();
  await section(page).getByLabel('Real estate / property taxes').fill('9,000');
  await section(page).getByLabel('Home mortgage interest (acquisition debt)').fill('6,500');
  await saved(page);
  const standardDeduction = await summaryFigure(page, 'deductions').textContent();
  await section(page).getByRole('button', { name: 'Force itemized' }).click();
  await until(
    async () => (await summaryFigure(page, 'deductions').textContent()) !== standardDeduction,
    'the itemized deduction',
  );
  assert.equal(documentOnDisk('deductions').deductionMethod, 'itemized');
  assert.equal((await session.invoke('compute_return')).federal.isItemized, true);
  await section(page).getByRole('button', { name: 'Force standard' }).click();
  await until(
    async () => (await summaryFigure(page, 'deductions').textContent()) === standardDeduction,
    'the standard deduction',
  );
  await section(page)
    .getByRole('button', { name: /^Auto \(engine picks: standard\)$/ })
    .click();
  await until(() => documentOnDisk('deductions').deductionMethod === undefined, 'the automatic choice');

  // Letters in an amount: the field says so and nothing reaches the document.
  await openSection(page, 'Payments & Refund');
  const q1 = section(page).getByLabel('Q1 Estimated Payment (Apr 15)');
  await q1.fill('about five hundred');
  await q1.blur();
  await section(page).getByText('Enter a dollar amount, such as 1,234.50').waitFor();
  await new Promise((done) => setTimeout(done, 900));
  assert.equal(documentOnDisk('payments')?.estimatedTaxQ1, undefined);
  await q1.fill('500');
  await saved(page);
  assert.equal(documentOnDisk('payments').estimatedTaxQ1, 500);
  assert.equal(await section(page).getByText('Enter a dollar amount, such as 1,234.50').count(), 0);
  await page.close();
});

test('typed text survives shortcuts and moving to another section', async () => {
  const { page } = await openReview();
  await openSection(page, 'Adjustments');
  const educator = section(page).getByLabel('Educator Expenses');
  await educator.fill('250');
  // Ctrl+1 belongs to the text while a field has the focus; the page stays.
  await educator.press('Control+1');
  assert.equal(await page.getByRole('heading', { name: 'Adjustments', level: 2 }).count(), 1);
  // Leaving at once (before the half-second save) still writes what was typed.
  await openSection(page, 'Credits');
  await until(() => documentOnDisk('adjustments')?.educatorExpenses === 250, 'the pending write');
  await page.close();
});

test('the review panel shows findings by agent, their details and the field they concern', async () => {
  useWorkspace('input/people');
  const { page } = await openReview();
  await openSection(page, 'Review & Export');
  const panel = page.locator('.review-panel');
  await panel.getByRole('button', { name: 'Re-run review' }).waitFor({ timeout: 30_000 });
  const review = await session.invoke('run_review');
  const severities = new Set(review.findings.map((finding) => finding.severity));
  for (const severity of ['critical', 'warning', 'suggestion', 'info']) {
    assert.ok(severities.has(severity), `the fixture has a ${severity} finding`);
  }
  const summary = panel.locator('.summary-figures');
  assert.equal(await summary.locator('.critical dd').textContent(), String(review.summary.criticalCount));
  assert.equal(await summary.locator('.warning dd').textContent(), String(review.summary.warningCount));
  assert.ok(
    await summary
      .locator('.figure')
      .last()
      .evaluate((card) => card.scrollWidth <= card.clientWidth),
    'the refund impact fits its card',
  );
  assert.match(
    await panel.getByTestId('audit-risk').textContent(),
    new RegExp(`^Audit risk score: ${review.auditRisk.overall * 10}% · ran in \\d+(\\.\\d)? ms$`),
  );
  assert.equal(await panel.locator('.finding-card').count(), review.findings.length);
  const first = panel.locator('.finding-card').first();
  await first.getByRole('button', { name: 'Show details' }).click();
  await first.getByText('Recommendation:').waitFor();
  assert.equal(await first.locator('code').textContent(), review.findings[0].code);
  await page.screenshot({ path: screenshotPath('review-panel.png'), fullPage: true });

  const withField = review.findings.find(
    (finding) => finding.field === 'filingStatus' || /^primary\./.test(finding.field ?? ''),
  );
  if (withField) {
    await panel
      .locator(`.finding-card[data-code="${withField.code}"]`)
      .getByRole('button', { name: 'Go to the field' })
      .click();
    await page.getByRole('heading', { name: 'Personal Information', level: 2 }).waitFor();
    await until(
      () => page.evaluate(() => document.activeElement?.closest('[data-field]') !== null),
      'the field to take the focus',
    );
  }
  await page.close();
});

test('the packet preview shows Form 1040 and is made again after a save', async () => {
  const { page } = await openReview();
  await openSection(page, 'Review & Export');
  const pages = page.getByTestId('preview-page');
  await pages.first().waitFor({ timeout: 60_000 });
  const before = await session.invoke('packet_preview', { width: 900, count: 1 });
  assert.equal(before.formKeys[0], 'f1040');
  assert.ok(await pages.first().evaluate((image) => image.complete && image.naturalWidth === 900));
  await page.locator('.packet-preview').screenshot({ path: screenshotPath('packet-preview.png') });
  await session.invoke('write_document', { name: 'payments', value: { estimatedTaxQ1: 1234 } });
  await until(
    async () => (await session.invoke('packet_preview', { width: 900, count: 1 })).key !== before.key,
    'a new preview',
    200,
  );
  const again = await session.invoke('packet_preview', { width: 900, count: 1 });
  assert.equal(again.cached, true);
  await page.close();
});

const SECTIONS = [
  ['personal', 'Personal Information'],
  ['income', 'Income'],
  ['capital-gains', 'Capital Gains'],
  ['gambling', 'Gambling'],
  ['adjustments', 'Adjustments'],
  ['deductions', 'Deductions'],
  ['credits', 'Credits'],
  ['tax', 'Tax Computation'],
  ['payments', 'Payments & Refund'],
  ['state', 'State Return'],
  ['review', 'Review & Export'],
];

for (const scheme of ['light', 'dark']) {
  test(`every section in the ${scheme} theme`, async () => {
    useWorkspace('input/household-30');
    const { page } = await openReview({ colorScheme: scheme });
    for (const [id, title] of SECTIONS) {
      await openSection(page, title);
      await page.getByRole('heading', { name: title, level: 2 }).waitFor();
      await until(
        async () => (await section(page).getByText('Loading...', { exact: true }).count()) === 0,
        `${title} to load`,
      );
      if (id === 'capital-gains') {
        await section(page).locator('.list-row').first().waitFor();
      }
      await page.screenshot({ path: screenshotPath(`review-${id}-${scheme}.png`), fullPage: true });
    }
    await page.close();
  });
}

test('time from a save to the updated summary on the 30-document household', async (context) => {
  useWorkspace('input/household-30');
  const { page } = await openReview();
  await openSection(page, 'Payments & Refund');
  const q4 = section(page).getByLabel('Q4 Estimated Payment (Jan 15)');
  await q4.waitFor();
  await until(async () => (await summaryFigure(page, 'total-payments').textContent()) !== '—', 'the first computation');
  // Timed inside the page: when the save's request leaves, and when the summary's figure changes.
  await page.evaluate(() => {
    const send = window.fetch;
    window.__saves = [];
    window.fetch = (url, init) => {
      if (String(url).includes('/invoke/write_document')) window.__saves.push(performance.now());
      return send.call(window, url, init);
    };
    const figure = document.querySelector('[data-testid="summary-total-payments"]');
    window.__changes = [];
    new MutationObserver(() => window.__changes.push(performance.now())).observe(figure, {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
  const figures = [];
  for (let round = 1; round <= 5; round++) {
    const before = await summaryFigure(page, 'total-payments').textContent();
    await q4.fill(String(1000 + round * 111));
    await until(async () => (await summaryFigure(page, 'total-payments').textContent()) !== before, 'the summary', 600);
    const [saves, changes] = await page.evaluate(() => [window.__saves, window.__changes]);
    const sent = saves.at(-1);
    figures.push(Math.round(changes.find((at) => at >= sent) - sent));
  }
  figures.sort((a, b) => a - b);
  const line = `save → updated summary on household-30: median ${figures[2]} ms (min ${figures[0]}, max ${figures[4]}) over 5 saves`;
  context.diagnostic(line);
  console.log(line);
  await page.close();
});

// A 1099-R and a Schedule C business added by hand, as a new user adds them: the distribution's
// IRA/SEP/SIMPLE and spouse boxes, and every expense line of Schedule C Part II, each saved to the
// workspace under its own key.
for (const scheme of ['light', 'dark']) {
  test(`a 1099-R and a Schedule C typed in by hand in the ${scheme} theme`, async () => {
    useWorkspace(null);
    const { page } = await openReview({ colorScheme: scheme });
    await openSection(page, 'Income');
    await section(page).getByLabel('Add an income document').selectOption({ label: '1099-R Retirement Distributions' });
    await section(page).getByRole('button', { name: 'Add', exact: true }).click();
    const distribution = section(page).locator('article.income-record[data-record="1099-r"]');
    await distribution.getByLabel('Payer Name').fill('Harbor IRA Custodian');
    await distribution.getByLabel('Box 1: Gross distribution').fill('4000');
    await distribution.getByLabel('Box 7: Distribution code(s)').fill('1');
    await distribution.getByLabel('Box 7: IRA/SEP/SIMPLE').check();
    await distribution.getByLabel('Spouse is the recipient').check();
    await until(async () => documentOnDisk('income/1099-r')?.isSpouse === true, 'the 1099-R to be saved');
    assert.equal(documentOnDisk('income/1099-r').iraSepSimple, true);
    await distribution.screenshot({ path: screenshotPath(`income-1099r-${scheme}.png`) });

    await section(page).getByRole('button', { name: '+ Schedule C Business' }).click();
    const business = section(page).locator('article.income-record[data-record="schedule-c"]');
    await business.getByLabel('Business Name').fill('Lindqvist Woodworks');
    const lines = [
      ['Line 12: Depletion', 'depletion', '500'],
      ['Line 14: Employee benefits', 'employeeBenefits', '2400'],
      ['Line 16a: Mortgage interest', 'mortgageInterest', '3600'],
      ['Line 19: Pension plans', 'pensionPlans', '3000'],
      ['Line 20a: Equipment rent', 'vehicleRent', '1800'],
      ['Line 26: Wages', 'wages', '20000'],
    ];
    for (const [label, , amount] of lines) await business.getByLabel(label, { exact: true }).fill(amount);
    await until(async () => documentOnDisk('income/schedule-c')?.wages === 20000, 'the business to be saved');
    const record = documentOnDisk('income/schedule-c');
    for (const [, key, amount] of lines) assert.equal(record[key], Number(amount), key);
    // What the user sees of the expense lines: the section scrolls inside the window.
    await business.getByLabel('Line 26: Wages').blur();
    await business.getByLabel('Line 12: Depletion', { exact: true }).scrollIntoViewIfNeeded();
    await page.screenshot({ path: screenshotPath(`income-schedule-c-${scheme}.png`) });
    await page.close();
  });
}
