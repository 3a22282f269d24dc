import assert from 'node:assert/strict';
import { openBrowser, test } from './lib.mjs';
import { RUNNER_ZONE, callAsPage, injectFault, openSignedIn, setServiceClock } from './signedIn.mjs';

/** Opens the home page and the focus timer for the morning run, ready to start. */
async function focusDialog(page, env) {
  await openSignedIn(page, env, '/');
  const habitCard = page.getByRole('region', { name: '今日习惯' });
  await habitCard.getByRole('button', { name: '切换到待打卡明细' }).click();
  await habitCard.getByRole('button', { name: /晨跑/ }).click();
  await page.getByRole('button', { name: '为「晨跑」开始专注' }).click();
  return page.getByRole('dialog', { name: '专注 · 晨跑' });
}

test('focus: two windows a part of a second apart, one save refused: the retry stores its own period', async ({ page, env }) => {
  // Window B starts on a whole second, window A 400 ms later; the pages' clocks stand still between steps.
  const start = Math.floor((Date.now() - 600_000) / 1000) * 1000;
  const second = await openBrowser(env.workDir);
  try {
    const windowA = page;
    const windowB = second.page;
    await windowB.clock.setFixedTime(start);
    await windowA.clock.setFixedTime(start + 400);
    const dialogB = await focusDialog(windowB, env);
    const dialogA = await focusDialog(windowA, env);
    await dialogB.getByRole('button', { name: '开始专注' }).click();
    await dialogA.getByRole('button', { name: '开始专注' }).click();

    // A ends first and its POST is refused; then B ends and is saved; then A saves again.
    await injectFault(env, { method: 'POST', path: '/focus-sessions', status: 503 });
    await windowA.clock.setFixedTime(start + 400 + 120_000);
    await dialogA.getByRole('button', { name: '提前结束' }).click();
    await dialogA.getByText(/^保存失败：/).waitFor();
    await windowB.clock.setFixedTime(start + 120_000);
    await dialogB.getByRole('button', { name: '提前结束' }).click();
    await dialogB.getByText('已记录到今日专注').waitFor();
    await dialogA.getByRole('button', { name: '重试保存' }).click();
    await dialogA.getByText('已记录到今日专注').waitFor();

    const day = new Date(start).toISOString().slice(0, 10);
    const { items } = await callAsPage(windowA, env, 'GET', `/focus-sessions?start=${day}&end=${day}`);
    const ours = items.filter((item) => item.actual_seconds === 120).map((item) => `${item.started_at} ${item.actual_seconds} s`);
    console.log(`     stored: ${ours.join(', ')}`);
    assert.deepEqual(ours.sort(), [`${new Date(start).toISOString()} 120 s`, `${new Date(start + 400).toISOString()} 120 s`]);
  } finally {
    await second.close();
  }
});

test('focus: a period across the service\'s midnight says the day it was filed under', async ({ page, env }) => {
  const day = new Date(Date.now() + 8 * 3600_000).toISOString().slice(0, 10);
  const at = (time, days = 0) => Date.parse(`${day}T${time}+08:00`) + days * 86_400_000;
  try {
    await setServiceClock(env, 'Asia/Shanghai', new Date(at('23:57:00')).toISOString());
    await env.service.reset();
    await page.clock.setFixedTime(at('23:57:00'));
    const dialog = await focusDialog(page, env);
    await dialog.getByRole('button', { name: '5', exact: true }).click();
    await dialog.getByRole('button', { name: '开始专注' }).click();
    await dialog.getByText('专注中 · 保持节奏').waitFor();

    // Five minutes later the service's day is the next one; the period ends by itself.
    await setServiceClock(env, 'Asia/Shanghai', new Date(at('00:02:30', 1)).toISOString());
    await page.clock.setFixedTime(at('00:02:01', 1));
    const [month, date] = day.split('-').slice(1).map(Number);
    await dialog.getByText(`已记录到 ${month} 月 ${date} 日的专注`).waitFor();
    await page.locator('.stat').filter({ hasText: '今日专注' }).getByText('0 次 · 完成 0').waitFor();
    const { items } = await callAsPage(page, env, 'GET', `/focus-sessions?start=${day}&end=${day}`);
    assert.equal(items.filter((item) => item.actual_seconds === 300).length, 1);
  } finally {
    await setServiceClock(env, RUNNER_ZONE);
  }
});
