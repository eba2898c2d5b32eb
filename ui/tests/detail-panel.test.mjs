// The detail panel in browser mode, driven the way the assistant drives it: tool calls through
// the host's command table publish events that reach the page. A view with a form card and a
// summary card is drawn; the form card loads its document, takes a field filled by the
// assistant, saves through the catalogue's fields, and the panel closes when dismissed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { screenshotPath, startSession } from './support/ombrel.mjs';

let session;
let data;

before(async () => {
  session = await startSession({
    prefix: 'ombrel-detail-',
    documents: {
      taxpayer: { taxYear: 2025, filingStatus: 'single' },
      'income/w2-acme': { employerName: 'Acme Corp', wages: 50000, notes: 'kept' },
    },
  });
  data = session.data;
});

after(() => session?.stop());

const tool = (name, args = {}) => session.invoke('execute_assistant_tool', { name, args });

for (const theme of ['light', 'dark']) {
  test(`a form card and a summary card are drawn, edited, saved and dismissed (${theme})`, async () => {
    const { page, outside } = await session.openApp({ colorScheme: theme });
    // The page's event stream is open once the shell is up; give it a moment to subscribe.
    await page.waitForTimeout(500);

    const rendered = await tool('render_view', {
      layout: 'split',
      title: 'Your W-2 and estimate',
      components: [
        { type: 'FormCard', props: { schemaId: 'w2', dataKey: 'income/w2-acme' } },
        {
          type: 'SummaryCard',
          props: {
            title: 'Estimate',
            items: [
              { label: 'Wages', value: 50000 },
              { label: 'Filing status', value: 'Single' },
            ],
          },
        },
        { type: 'Sparkline', props: {} },
      ],
    });
    assert.deepEqual(rendered, { success: true, message: 'Rendered view: Your W-2 and estimate' });

    const panel = page.getByRole('complementary', { name: 'Detail' });
    await panel.getByRole('heading', { name: 'Your W-2 and estimate' }).waitFor();
    const form = panel.getByRole('region', { name: 'W-2' });
    const employer = form.getByLabel('Employer Name');
    await employer.waitFor();
    await page.waitForFunction(() => document.querySelector('input[id$="-employerName"]')?.value === 'Acme Corp');
    const summary = panel.getByRole('region', { name: 'Estimate' });
    assert.match(await summary.innerText(), /Wages\s+\$50,000\.00/);
    assert.equal(await panel.getByText('Unknown component: Sparkline').count(), 1);

    // The assistant fills a field: it takes the value and the focus.
    await tool('fill_field', { form: 'income/w2-acme', field: 'wages', value: '51250.50' });
    const wages = form.getByLabel('Box 1: Wages, tips, other compensation');
    await page.waitForFunction(() => document.querySelector('input[id$="-wages"]')?.value === '51250.50');
    assert.equal(await wages.evaluate((element) => element === document.activeElement), true);

    await form.getByRole('button', { name: 'Save' }).click();
    await form.getByRole('status').filter({ hasText: 'Saved to income/w2-acme' }).waitFor();
    const saved = JSON.parse(readFileSync(join(data, 'income', 'w2-acme.json'), 'utf8'));
    assert.equal(saved.wages, 51250.5);
    assert.equal(saved.employerName, 'Acme Corp');
    assert.equal(saved.notes, 'kept');
    await page.screenshot({ path: screenshotPath(`detail-panel-${theme}.png`) });

    assert.deepEqual(await tool('dismiss_view'), { success: true, message: 'View dismissed' });
    await panel.waitFor({ state: 'detached' });
    assert.deepEqual(outside, []);
    await page.close();
    writeFileSync(
      join(data, 'income', 'w2-acme.json'),
      JSON.stringify({ employerName: 'Acme Corp', wages: 50000, notes: 'kept' }),
    );
  });
}

test('a checklist item opens its form, and the close button dismisses it', async () => {
  const { page } = await session.openApp();
  await page.waitForTimeout(500);
  await tool('open_item_detail', { item: 'W-2 from Acme Corp' });
  const panel = page.getByRole('complementary', { name: 'Detail' });
  await panel.getByRole('region', { name: 'W-2' }).getByLabel('Employer Name').waitFor();
  await page.screenshot({ path: screenshotPath('detail-panel-checklist-item.png') });
  const namedOnce = async () => {
    const headings = await panel.getByRole('heading').allInnerTexts();
    assert.equal(headings.filter((name) => /W-2/.test(name)).length, 1, `the form named once: ${headings}`);
  };
  await namedOnce();
  // A view titled with the form's own name, whose card learns that name from the catalogue.
  await tool('render_view', {
    title: 'W-2 Wage and Tax Statement',
    components: [{ type: 'FormCard', props: { schemaId: 'w2', dataKey: 'income/w2-acme' } }],
  });
  await panel.getByRole('heading', { name: 'W-2 Wage and Tax Statement' }).waitFor();
  await panel.getByRole('region', { name: 'W-2' }).getByLabel('Employer Name').waitFor();
  await namedOnce();
  await panel.getByRole('button', { name: 'Close detail panel' }).click();
  await panel.waitFor({ state: 'detached' });
  await page.close();
});
