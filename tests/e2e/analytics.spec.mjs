import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { drawnCharts, injectFault, openSignedIn, pageStatsRequests, until } from './signedIn.mjs';

const statsQueries = async (env) => (await pageStatsRequests(env)).map((r) => r.query);

test('analytics: draws the week and switches to the month', async ({ page, env }) => {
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
});

/**
 * Every chart card whose canvas does not fill its chart box, or whose box is
 * not the card's full inner width: [title, card inner width, box w×h, canvas w×h].
 */
function misfitCharts(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.chc-root')].flatMap((card) => {
      const box = card.querySelector('.echarts-for-react');
      const canvas = card.querySelector('canvas');
      if (!box || !canvas) return [];
      const style = getComputedStyle(card);
      const inner = card.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const drawn = canvas.getBoundingClientRect();
      const fits =
        Math.abs(box.clientWidth - inner) <= 1 &&
        Math.abs(drawn.width - box.clientWidth) <= 1 &&
        Math.abs(drawn.height - box.clientHeight) <= 1;
      const title = card.querySelector('.card-title')?.textContent ?? '';
      return fits ? [] : [[title, Math.round(inner), `${box.clientWidth}×${box.clientHeight}`, `${Math.round(drawn.width)}×${Math.round(drawn.height)}`]];
    }),
  );
}

const chartHeights = (page) => page.$$eval('.chc-root .echarts-for-react', (boxes) => boxes.map((box) => box.clientHeight));

const LONG_TITLE = '把季度复盘里提到的每一个待改进事项逐条拆成可以执行的小步骤，并且给每一步写清楚负责人、截止时间、验收标准以及需要协调的同事和可能遇到的风险点与备选方案一';

test('analytics: every chart follows its card across the phone breakpoint and keeps a long tooltip inside', async ({ page, env }) => {
  const plan = { id: 990001, title: LONG_TITLE, note: null, plan_date: '2020-01-01', sort_order: 0, done: false, in_progress: false, progress: null, mood: null, summary: null, color: null, importance: 3, urgency: 3 };
  await injectFault(env, { method: 'GET', path: '/plans', status: 200, count: 20, body: { items: [plan], today: '2020-01-01' } });
  await openSignedIn(page, env, '/analytics');
  await until(async () => (await drawnCharts(page)) >= 8, 'the eight charts drawn');
  assert.deepEqual(await misfitCharts(page), []);

  // Narrowing to the phone layout, then the icon rail, then back: each time every canvas fills its card.
  for (const [width, heights] of [
    [700, [200, 220]],
    [900, [240, 320]],
    [1280, [240, 320]],
  ]) {
    await page.setViewportSize({ width, height: 800 });
    await until(async () => (await misfitCharts(page)).length === 0, `the charts fitted at ${width} px`).catch(async (error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await misfitCharts(page))}`);
    });
    const [low, high] = heights;
    assert.deepEqual((await chartHeights(page)).filter((h) => h < low || h > high), [], `chart heights at ${width} px`);
  }

  // On a phone the plan's long title wraps inside the quadrant chart and the page does not scroll sideways.
  await page.setViewportSize({ width: 375, height: 740 });
  await until(async () => (await misfitCharts(page)).length === 0, 'the charts fitted at 375 px');
  const quadrant = page.locator('.chc-root').filter({ has: page.getByText('任务分布四象限', { exact: true }) });
  await quadrant.scrollIntoViewIfNeeded();
  const chart = await quadrant.locator('canvas').boundingBox();
  // The point (urgency 高, importance 高) sits at (1, 1) on axes from −1.2 to 1.2 inside the grid 40, 52, 40, 36.
  const x = chart.x + 40 + ((1 + 1.2) / 2.4) * (chart.width - 40 - 52);
  const y = chart.y + 40 + ((1.2 - 1) / 2.4) * (chart.height - 40 - 36);
  await page.mouse.move(x, y);
  const tooltip = quadrant.locator('.echarts-for-react > div').filter({ hasText: LONG_TITLE });
  await tooltip.waitFor();
  const tip = await tooltip.boundingBox();
  assert.ok(tip.x >= chart.x - 1 && tip.x + tip.width <= chart.x + chart.width + 1, `tooltip ${JSON.stringify(tip)} inside chart ${JSON.stringify(chart)}`);
  const sideways = await page.$eval('.content', (content) => content.scrollWidth - content.clientWidth);
  assert.equal(sideways, 0);
});
