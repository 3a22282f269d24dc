import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';
import { RUNNER_ZONE, callAsPage, openSignedIn, requestLog, setServiceClock, until } from './signedIn.mjs';

const requests = async (env, method, pattern) =>
  (await requestLog(env)).filter((r) => r.method === method && pattern.test(r.path));

test('today: checks a habit in with mood and summary and undoes it, completes a plan', async ({ page, env }) => {
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  // The demo day as the service has it: which habits it asks for depends on the weekday, its plans on the date.
  const demo = await demoDay(env);
  await openSignedIn(page, env, '/');
  const habitCard = page.getByRole('region', { name: '今日习惯' });
  const planCard = page.getByRole('region', { name: '今日计划' });
  const counter = (label) => page.locator('.stat').filter({ hasText: label });
  await habitCard.waitFor();

  const counts = (done, all) => `${done}/${all} 项`;
  const rate = (done, all) => `${Math.round((done / Math.max(1, all)) * 100)}%`;
  const habitsDone = (extra) => counts(demo.done_count + extra, demo.required_count);
  const habitRate = (extra) => rate(demo.done_count + extra, demo.required_count);
  const plansDone = (extra) => counts(demo.plans_done_count + extra, demo.plans_total_count);
  assert.equal(await counter('习惯完成率').locator('.stat__sub').textContent(), habitsDone(0));
  assert.equal(await counter('计划完成率').locator('.stat__value').textContent(), rate(demo.plans_done_count, demo.plans_total_count));
  await page.getByRole('button', { name: new RegExp(`^有 ${demo.overdue_plans.length} 项计划逾期未完成`) }).waitFor();
  await until(async () => (await habitCard.locator('canvas').count()) > 0, 'the habit donut drawn');

  // Check in the morning run with a mood and a summary.
  await habitCard.getByRole('button', { name: '切换到待打卡明细' }).click();
  await habitCard.getByText(`待打卡 ${demo.items.filter((item) => !item.done_today).length} 项`).waitFor();
  await habitCard.getByRole('button', { name: /晨跑/ }).click();
  const sheet = page.getByRole('dialog', { name: '为「晨跑」打卡' });
  await sheet.getByRole('button', { name: /超棒/ }).click();
  await sheet.getByRole('textbox', { name: '写一句总结（选填）' }).fill('  早上跑了三公里  ');
  await sheet.getByRole('button', { name: '打卡', exact: true }).click();
  await page.getByText(/已打卡 · 第 \d+ 天/).waitFor();
  await sheet.waitFor({ state: 'detached' });
  assert.equal(await counter('习惯完成率').locator('.stat__sub').textContent(), habitsDone(1));
  // The fold under the list is whole, not cut by the edge of the list's scrolling box.
  const fold = await habitCard.locator('.today-fold__btn').evaluate((button) => {
    const box = button.getBoundingClientRect();
    const list = button.closest('.flip-card__body').getBoundingClientRect();
    return { top: box.top >= list.top - 0.5, bottom: box.bottom <= list.bottom + 0.5 };
  });
  assert.deepEqual(fold, { top: true, bottom: true });
  assert.equal(await counter('习惯完成率').locator('.stat__value').textContent(), habitRate(1));
  const [posted] = await requests(env, 'POST', /^\/api\/v1\/habits\/1\/check-ins$/);
  assert.deepEqual(posted.body, { value: 3, mood: 5, note: '早上跑了三公里' });

  // Undo it from the folded list of done habits.
  await habitCard.getByRole('button', { name: new RegExp(`^已打卡 ${demo.items.filter((item) => item.done_today).length + 1} 项`) }).click();
  await habitCard.getByRole('button', { name: /晨跑.*查看 ▸/ }).click();
  await page.getByRole('dialog', { name: '为「晨跑」打卡' }).getByRole('button', { name: '撤销这次打卡' }).click();
  await page.getByRole('button', { name: '仍要撤销' }).click();
  await page.getByText('已取消今天的打卡').waitFor();
  assert.equal(await counter('习惯完成率').locator('.stat__sub').textContent(), habitsDone(0));
  assert.equal((await requests(env, 'DELETE', /^\/api\/v1\/habits\/1\/check-ins\/\d{4}-\d{2}-\d{2}$/)).length, 1);

  // Complete an open plan from the plan card's list.
  await planCard.getByRole('button', { name: '切换到明细清单' }).click();
  const openPlan = demo.plans.find((plan) => !plan.done && !plan.in_progress);
  await planCard.getByRole('button', { name: new RegExp(openPlan.title) }).click();
  const planSheet = page.getByRole('dialog', { name: '完成这条计划？' });
  await planSheet.getByRole('button', { name: '完成', exact: true }).click();
  await planSheet.waitFor({ state: 'detached' });
  await until(async () => (await counter('计划完成率').locator('.stat__sub').textContent()) === plansDone(1), 'the plan counted as done');
  assert.equal(await counter('计划完成率').locator('.stat__value').textContent(), rate(demo.plans_done_count + 1, demo.plans_total_count));
  const patched = await requests(env, 'PATCH', /^\/api\/v1\/plans\/\d+$/);
  assert.deepEqual(patched.map((r) => r.body), [{ done: true, mood: 3, summary: null }]);
  // Everything above was merged from the answers: the day was loaded once.
  assert.equal((await requests(env, 'GET', /^\/api\/v1\/today$/)).length, 1);

  // The completion is the service's: the day loaded again shows it.
  await page.reload();
  await habitCard.waitFor();
  assert.equal(await counter('计划完成率').locator('.stat__sub').textContent(), plansDone(1));
  assert.deepEqual(errors, []);
});

// The browser and the stand-in live in zones a day or more apart (UTC-11 and UTC+14),
// so the device's day is never the service's.
const SERVICE_ZONE = 'Pacific/Kiritimati';
const BROWSER_ZONE = 'Pacific/Pago_Pago';

const setServiceZone = (env, tz) => setServiceClock(env, tz);

/** The demo user's day as the service answers it, read before the page opens; the request log starts empty after it. */
async function demoDay(env) {
  const login = await fetch(`${env.service.api}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ login: DEMO.user.user_code, password: DEMO.user.password }),
  });
  const { access_token: token } = await login.json();
  const day = await fetch(`${env.service.api}/today`, { headers: { Authorization: `Bearer ${token}` } });
  if (!day.ok) throw new Error(`GET /today: ${day.status}`);
  await fetch(`${env.service.origin}/__test/requests`, { method: 'DELETE' });
  return day.json();
}

test('today: the timeline and an undo use the service\'s day when the device\'s day is another', async ({ page, context, env }) => {
  // The service's clock stands at noon of its day, so that a session half an hour old falls on that day whatever
  // the runner's hour.
  const noon = `${await setServiceZone(env, SERVICE_ZONE)}T12:00:00+14:00`;
  const serviceDay = await setServiceClock(env, SERVICE_ZONE, new Date(noon).toISOString());
  try {
    await env.service.reset();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: BROWSER_ZONE });
    await openSignedIn(page, env, '/');
    const deviceDay = await page.evaluate(() => new Date().toLocaleDateString('sv'));
    assert.notEqual(deviceDay, serviceDay);

    // A session of the service's day shows on the timeline.
    const startedAt = new Date(Date.parse(noon) - 30 * 60_000).toISOString();
    await callAsPage(page, env, 'POST', '/focus-sessions', { planned_minutes: 25, actual_seconds: 1500, started_at: startedAt, completed: true, sound: null, title: '晨读' });
    await page.reload();
    const focusCard = page.getByRole('region', { name: '今日专注' });
    await focusCard.getByText('晨读').waitFor();
    const [listed] = (await requests(env, 'GET', /^\/api\/v1\/focus-sessions$/)).slice(-1);
    assert.deepEqual(listed.query, { start: serviceDay, end: serviceDay });

    // Check the morning run in, then undo it: the service's day loses its check-in.
    const habitCard = page.getByRole('region', { name: '今日习惯' });
    await habitCard.getByRole('button', { name: '切换到待打卡明细' }).click();
    await habitCard.getByRole('button', { name: /晨跑/ }).click();
    await page.getByRole('dialog', { name: '为「晨跑」打卡' }).getByRole('button', { name: '打卡', exact: true }).click();
    await page.getByText(/已打卡 · 第 \d+ 天/).waitFor();
    await habitCard.getByRole('button', { name: /已打卡 \d+ 项/ }).click();
    await habitCard.getByRole('button', { name: /晨跑.*查看 ▸/ }).click();
    await page.getByRole('dialog', { name: '为「晨跑」打卡' }).getByRole('button', { name: '撤销这次打卡' }).click();
    await page.getByRole('button', { name: '仍要撤销' }).click();
    await page.getByText('已取消今天的打卡').waitFor();
    const [undone] = await requests(env, 'DELETE', /^\/api\/v1\/habits\/1\/check-ins\//);
    assert.equal(undone.path, `/api/v1/habits/1/check-ins/${serviceDay}`);
    const day = await callAsPage(page, env, 'GET', '/today');
    assert.equal(day.items.find((item) => item.habit.name === '晨跑').done_today, false);
  } finally {
    // The stand-in started in the runner's own zone and on real time.
    await setServiceClock(env, RUNNER_ZONE);
  }
});

test('today: a focus save that landed but timed out is saved once after 重试保存', async ({ page, env }) => {
  await openSignedIn(page, env, '/');
  const habitCard = page.getByRole('region', { name: '今日习惯' });
  await habitCard.getByRole('button', { name: '切换到待打卡明细' }).click();
  await habitCard.getByRole('button', { name: /晨跑/ }).click();
  await page.getByRole('button', { name: '为「晨跑」开始专注' }).click();
  const dialog = page.getByRole('dialog', { name: '专注 · 晨跑' });
  await dialog.getByRole('button', { name: '开始专注' }).click();
  await dialog.getByText('专注中 · 保持节奏').waitFor();

  // The first save reaches the service and is stored; its answer never comes back.
  let cut = false;
  await page.route('**/api/v1/focus-sessions', async (route) => {
    if (route.request().method() !== 'POST' || cut) return route.fallback();
    cut = true;
    await route.fetch();
    await route.abort('timedout');
  });
  await dialog.getByRole('button', { name: '提前结束' }).click();
  await dialog.getByText(/^保存失败：/).waitFor();
  await dialog.getByRole('button', { name: '重试保存' }).click();
  await dialog.getByText('已记录到今日专注').waitFor();

  const posts = await requests(env, 'POST', /^\/api\/v1\/focus-sessions$/);
  assert.equal(posts.length, 1);
  const saved = await callAsPage(page, env, 'GET', '/focus-sessions');
  assert.equal(saved.items.filter((session) => session.started_at === posts[0].body.started_at).length, 1);
  const unsaved = await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('novaquill.focus.pending')));
  assert.deepEqual(unsaved, []);
});

test('today: an undo just past the service\'s midnight takes back the check-in of the new day', async ({ page, context, env }) => {
  // The stand-in in Shanghai (UTC+8), the browser in Los Angeles; the service's clock stands still between steps.
  const day = new Date(Date.now() + 8 * 3600_000).toISOString().slice(0, 10);
  const at = (time, days = 0) => new Date(Date.parse(`${day}T${time}+08:00`) + days * 86_400_000).toISOString();
  try {
    await setServiceClock(env, 'Asia/Shanghai', at('23:59:45'));
    await env.service.reset();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: 'America/Los_Angeles' });
    await openSignedIn(page, env, '/');
    const habitCard = page.getByRole('region', { name: '今日习惯' });
    await habitCard.getByRole('button', { name: '切换到待打卡明细' }).click();
    await habitCard.getByRole('button', { name: /晨跑/ }).click();
    const sheet = page.getByRole('dialog', { name: '为「晨跑」打卡' });

    const nextDay = await setServiceClock(env, 'Asia/Shanghai', at('00:00:05', 1));
    await sheet.getByRole('button', { name: '打卡', exact: true }).click();
    await page.getByText(/已打卡 · 第 \d+ 天/).waitFor();
    await sheet.waitFor({ state: 'detached' });

    await setServiceClock(env, 'Asia/Shanghai', at('00:00:30', 1));
    await habitCard.getByRole('button', { name: /已打卡 \d+ 项/ }).click();
    await habitCard.getByRole('button', { name: /晨跑.*查看 ▸/ }).click();
    await sheet.getByRole('button', { name: '撤销这次打卡' }).click();
    await page.getByRole('button', { name: '仍要撤销' }).click();
    await page.getByText('已取消今天的打卡').waitFor();
    const undone = await requests(env, 'DELETE', /^\/api\/v1\/habits\/1\/check-ins\//);
    assert.deepEqual(undone.map((r) => r.path), [`/api/v1/habits/1/check-ins/${nextDay}`]);
    const held = await callAsPage(page, env, 'GET', '/today');
    assert.equal(held.today, nextDay);
    assert.equal(held.items.find((item) => item.habit.name === '晨跑').done_today, false);
  } finally {
    await setServiceClock(env, RUNNER_ZONE);
  }
});
