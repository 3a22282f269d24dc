import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { drawnCharts, openSignedIn, pageStatsRequests, until } from './signedIn.mjs';

const statsLimits = async (env) =>
  (await pageStatsRequests(env)).map((r) => [r.query.period, r.query.limit]);

test('emotion: draws 30 days and switches to 14', async ({ page, env }) => {
  await openSignedIn(page, env, '/emotion');
  await page.locator('.topbar h1').filter({ hasText: '情绪引擎' }).waitFor();
  await page.getByText(/^平均愉悦 \d\.\d\/5，\d{2}-\d{2} 心情最好$/).waitFor();
  assert.deepEqual(await statsLimits(env), [['day', '30']]);
  await until(async () => (await drawnCharts(page)) === 4, 'the four charts drawn');

  const ring = page.locator('.chc-root').filter({ has: page.getByText('情绪环', { exact: true }) });
  await ring.getByRole('button', { name: '查看数据表' }).click();
  const rows = ring.getByRole('region', { name: '情绪环数据表' }).locator('tbody tr');
  await until(async () => (await rows.count()) > 0, 'quadrant table rows');
  assert.match(await rows.first().innerText(), /^\d{4}-\d{2}-\d{2}\s+\d+%\s+[1-5]\/5$/);

  await page.getByRole('button', { name: '14天' }).click();
  await until(async () => (await statsLimits(env)).some(([, limit]) => limit === '14'), 'the 14-day statistics asked');
  assert.equal(await page.getByRole('button', { name: '14天' }).getAttribute('class'), 'active');
});
