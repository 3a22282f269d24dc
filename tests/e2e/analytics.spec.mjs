import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';
import { accessToken, drawnCharts, injectFault, openSignedIn, pageStatsRequests, until } from './signedIn.mjs';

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

const LONG_CATEGORY = '晨间拉伸与呼吸练习和睡前阅读';

/** The text of the chart's tooltip while it shows, else ''. */
const tooltipText = (card) =>
  card.evaluate((root) => {
    const tip = [...root.querySelector('.echarts-for-react').children].find((el) => !el.querySelector('canvas'));
    return tip && getComputedStyle(tip).display !== 'none' && getComputedStyle(tip).visibility !== 'hidden' ? tip.textContent : '';
  });

/** Records, every animation frame from now on, the box of the tooltip while it shows `text`. */
function recordTooltipFrames(card, text) {
  return card.evaluate((root, wanted) => {
    const frames = [];
    const tip = [...root.querySelector('.echarts-for-react').children].find((el) => !el.querySelector('canvas'));
    const look = () => {
      const style = getComputedStyle(tip);
      if (tip.textContent.includes(wanted) && style.display !== 'none' && style.visibility !== 'hidden' && Number(style.opacity) > 0) {
        const { left, top, right, bottom } = tip.getBoundingClientRect();
        frames.push({ left, top, right, bottom });
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
    window.__tooltipFrames = frames;
  }, text);
}

test('analytics: a long bar tooltip lies inside its card from its first frame, at 1280 and 375 px', async ({ page, env }) => {
  const token = await accessToken(env, DEMO.user);
  const answer = await fetch(`${env.service.api}/stats?period=week`, { headers: { Authorization: `Bearer ${token}` } });
  const stats = await answer.json();
  stats.buckets[0].habits = [
    { category: 'fitness', done: 1, required: 2 },
    { category: 'reading', done: 2, required: 2 },
    { category: LONG_CATEGORY, done: 0, required: 2 },
  ];
  await injectFault(env, { method: 'GET', path: '/stats', status: 200, count: 100, body: stats });
  for (const viewport of [
    { width: 1280, height: 800 },
    { width: 375, height: 740 },
  ]) {
    await page.setViewportSize(viewport);
    await openSignedIn(page, env, '/analytics');
    await until(async () => (await drawnCharts(page)) >= 8, 'the eight charts drawn');
    const card = page.locator('.chc-root').filter({ has: page.getByText('分类执行对比', { exact: true }) });
    await card.scrollIntoViewIfNeeded();
    const chart = await card.locator('canvas').boundingBox();
    // Over the bars from the right, in the upper part of the chart where the bars stand (turned labels
    // take its lower part): the long category's bar, then a short one's.
    const middle = chart.y + chart.height / 3;
    let long = null;
    let short = null;
    for (let x = chart.x + chart.width - 20; x > chart.x && short === null; x -= 8) {
      await page.mouse.move(x, middle);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const text = await tooltipText(card);
      if (text.includes(LONG_CATEGORY)) long ??= x;
      else if (long !== null && text) short = x;
    }
    assert.ok(long !== null && short !== null, `bars found at ${viewport.width} px`);
    // From the short tooltip straight to the long one, as a pointer moving from bar to bar.
    await page.mouse.move(short, middle);
    await until(async () => (await tooltipText(card)) && !(await tooltipText(card)).includes(LONG_CATEGORY), 'the short tooltip');
    await recordTooltipFrames(card, LONG_CATEGORY);
    await page.mouse.move(long, middle);
    await until(async () => (await page.evaluate(() => window.__tooltipFrames.length)) >= 30, 'the long tooltip shown for 30 frames');
    const frames = await page.evaluate(() => window.__tooltipFrames);
    const box = await card.boundingBox();
    const outside = frames.filter((f) => f.left < box.x - 1 || f.top < box.y - 1 || f.right > box.x + box.width + 1 || f.bottom > box.y + box.height + 1);
    assert.deepEqual(outside, [], `at ${viewport.width} px the tooltip left its card ${JSON.stringify(box)}`);
  }
});
