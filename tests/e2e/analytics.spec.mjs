import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { drawnCharts, injectFault, openSignedIn, pageStatsRequests, until } from './signedIn.mjs';

const statsQueries = async (env) => (await pageStatsRequests(env)).map((r) => r.query);

test('analytics: draws the week, switches to the month, shows a failed load with 重试 and recovers', async ({ page, env }) => {
  await openSignedIn(page, env, '/analytics');
  await page.locator('.topbar h1').filter({ hasText: '复盘分析' }).waitFor();
  await page.getByText(/^统计区间 \d{4}-\d{2}-\d{2} ~ \d{4}-\d{2}-\d{2}$/).waitFor();
  assert.deepEqual(await statsQueries(env), [{ period: 'week' }]);
  for (const title of ['本期总览', '执行节奏', '任务分布', '笔记与文字']) {
    await page.getByRole('heading', { name: title }).waitFor();
  }
  await until(async () => (await drawnCharts(page)) >= 8, 'the eight charts drawn');

  // The trend's table view shows one row per week bucket.
  const trend = page.locator('.chc-root').filter({ has: page.getByText('完成率趋势', { exact: true }) });
  await trend.getByRole('button', { name: '查看数据表' }).click();
  const table = trend.getByRole('region', { name: '完成率趋势数据表' });
  assert.deepEqual(await table.locator('thead th').allTextContents(), ['类目', '完成数（项）', '完成率（%）']);
  assert.equal(await table.locator('tbody tr').count(), 8);

  await page.getByRole('button', { name: '月', exact: true }).click();
  await until(async () => (await statsQueries(env)).some((q) => q.period === 'month'), 'the month statistics asked');
  await until(async () => (await table.locator('tbody tr').count()) === 6, 'six month buckets in the table');
  assert.equal(await page.getByRole('button', { name: '月', exact: true }).getAttribute('class'), 'active');

  await injectFault(env, { method: 'GET', path: '/stats', status: 503, body: { detail: '统计服务暂时不可用' } });
  await page.getByRole('button', { name: '日', exact: true }).click();
  await page.getByText('统计服务暂时不可用').waitFor();
  await page.getByText('暂时拿不到本期数据').waitFor();
  await page.getByRole('button', { name: '重试' }).click();
  await page.getByText(/^统计区间 /).waitFor();
  assert.equal(await page.getByText('统计服务暂时不可用').count(), 0);
  assert.deepEqual((await statsQueries(env)).slice(-2), [{ period: 'day' }, { period: 'day' }]);
  await until(async () => (await drawnCharts(page)) >= 8, 'the charts drawn again');
});
