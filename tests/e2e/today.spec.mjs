import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { injectFault, openSignedIn, requestLog, until } from './signedIn.mjs';

const requests = async (env, method, pattern) =>
  (await requestLog(env)).filter((r) => r.method === method && pattern.test(r.path));

test('today: checks a habit in with mood and summary and undoes it, completes a plan, shows a failed load with 重试', async ({ page, env }) => {
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await openSignedIn(page, env, '/');
  const habitCard = page.getByRole('region', { name: '今日习惯' });
  const planCard = page.getByRole('region', { name: '今日计划' });
  const counter = (label) => page.locator('.stat').filter({ hasText: label });
  await habitCard.waitFor();

  // The demo day: one of three required habits done, one of three plans done, six plans overdue.
  assert.equal(await counter('习惯完成率').locator('.stat__sub').textContent(), '1/3 项');
  assert.equal(await counter('计划完成率').locator('.stat__value').textContent(), '33%');
  await page.getByRole('button', { name: /^有 6 项计划逾期未完成/ }).waitFor();
  await until(async () => (await habitCard.locator('canvas').count()) > 0, 'the habit donut drawn');

  // Check in the morning run with a mood and a summary.
  await habitCard.getByRole('button', { name: '切换到待打卡明细' }).click();
  await habitCard.getByText('待打卡 4 项').waitFor();
  await habitCard.getByRole('button', { name: /晨跑/ }).click();
  const sheet = page.getByRole('dialog', { name: '为「晨跑」打卡' });
  await sheet.getByRole('button', { name: /超棒/ }).click();
  await sheet.getByRole('textbox', { name: '写一句总结（选填）' }).fill('  早上跑了三公里  ');
  await sheet.getByRole('button', { name: '打卡', exact: true }).click();
  await page.getByText(/已打卡 · 第 \d+ 天/).waitFor();
  await sheet.waitFor({ state: 'detached' });
  assert.equal(await counter('习惯完成率').locator('.stat__sub').textContent(), '2/3 项');
  assert.equal(await counter('习惯完成率').locator('.stat__value').textContent(), '67%');
  const [posted] = await requests(env, 'POST', /^\/api\/v1\/habits\/1\/check-ins$/);
  assert.deepEqual(posted.body, { value: 3, mood: 5, note: '早上跑了三公里' });

  // Undo it from the folded list of done habits.
  await habitCard.getByRole('button', { name: /已打卡 2 项/ }).click();
  await habitCard.getByRole('button', { name: /晨跑.*查看 ▸/ }).click();
  await page.getByRole('dialog', { name: '为「晨跑」打卡' }).getByRole('button', { name: '撤销这次打卡' }).click();
  await page.getByRole('button', { name: '仍要撤销' }).click();
  await page.getByText('已取消今天的打卡').waitFor();
  assert.equal(await counter('习惯完成率').locator('.stat__sub').textContent(), '1/3 项');
  assert.equal((await requests(env, 'DELETE', /^\/api\/v1\/habits\/1\/check-ins\/\d{4}-\d{2}-\d{2}$/)).length, 1);

  // Complete an open plan from the plan card's list.
  await planCard.getByRole('button', { name: '切换到明细清单' }).click();
  await planCard.getByRole('button', { name: /整理本周待办/ }).click();
  const planSheet = page.getByRole('dialog', { name: '完成这条计划？' });
  await planSheet.getByRole('button', { name: '完成', exact: true }).click();
  await planSheet.waitFor({ state: 'detached' });
  await until(async () => (await counter('计划完成率').locator('.stat__sub').textContent()) === '2/3 项', 'the plan counted as done');
  assert.equal(await counter('计划完成率').locator('.stat__value').textContent(), '67%');
  const patched = await requests(env, 'PATCH', /^\/api\/v1\/plans\/\d+$/);
  assert.deepEqual(patched.map((r) => r.body), [{ done: true, mood: 3, summary: null }]);
  // Everything above was merged from the answers: the day was loaded once.
  assert.equal((await requests(env, 'GET', /^\/api\/v1\/today$/)).length, 1);

  // A failed load before any day shows the error state; 重试 brings the day back.
  await injectFault(env, { method: 'GET', path: '/today', status: 503, body: { detail: '服务暂时不可用' } });
  await page.reload();
  const failed = page.locator('.async-state--error');
  await failed.getByText('服务暂时不可用').waitFor();
  await failed.getByRole('button', { name: '重试' }).click();
  await habitCard.waitFor();
  assert.equal(await counter('计划完成率').locator('.stat__sub').textContent(), '2/3 项');
  assert.deepEqual(errors, []);
});
