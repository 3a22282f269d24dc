// Pages left open over the service's midnight, and pages opened while the service
// could not be reached: what they show and file as "today" is the service's day.
import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { RUNNER_ZONE, callAsPage, injectFault, openSignedIn, requestLog, setBrowserZone, setServiceClock, until } from './signedIn.mjs';

const SERVICE_ZONE = 'Asia/Shanghai';
const shanghaiDay = () => new Date(Date.now() + 8 * 3600_000).toISOString().slice(0, 10);
/** An instant of the service's day `day` (plus `days`) at a Shanghai time, in ms. */
const shanghai = (day, time, days = 0) => Date.parse(`${day}T${time}+08:00`) + days * 86_400_000;
const iso = (ms) => new Date(ms).toISOString();

const toast = (page, text) => page.locator('#dash-toast-host').getByText(`✓ ${text}`, { exact: true });
const habitRow = (page, name) =>
  page.getByRole('tabpanel', { name: '习惯' }).locator('.habit-line', { has: page.locator('.ent-title', { hasText: name }) });

/**
 * The service's clock and the browser's stand at 23:58 of the service's day; the browser in the service's zone.
 * Answers the day and `midnight(time)`, which moves both clocks to that time of the next day.
 */
async function beforeMidnight(page, context, env) {
  const day = shanghaiDay();
  const before = shanghai(day, '23:58:00');
  await setServiceClock(env, SERVICE_ZONE, iso(before));
  await env.service.reset();
  await page.clock.install({ time: before });
  await setBrowserZone(context, page, SERVICE_ZONE);
  const midnight = async (time) => {
    const next = await setServiceClock(env, SERVICE_ZONE, iso(shanghai(day, time, 1)));
    await page.clock.fastForward(shanghai(day, time, 1) - (await page.evaluate(() => Date.now())));
    return next;
  };
  return { day, midnight };
}

/** The count of met check-ins the service holds for one day. */
async function doneOn(page, env, day) {
  const stats = await callAsPage(page, env, 'GET', `/stats?period=day&anchor=${day}&limit=1`);
  return stats.buckets[0].days.find((d) => d.date === day).done;
}

for (const { name, fault } of [
  { name: 'opened at 23:58 and saved at 00:00:30', fault: null },
  { name: 'opened after midnight while its read of /today fails once', fault: { method: 'GET', path: '/today', status: 503 } },
  { name: 'opened after midnight while /today answers late', fault: { method: 'GET', path: '/today', delay_ms: 2500 } },
]) {
  test(`service day: a habit's new target ${name} applies from the service's new day`, async ({ page, context, env }) => {
    try {
      const { day, midnight } = await beforeMidnight(page, context, env);
      await openSignedIn(page, env, '/profile');
      const run = habitRow(page, '晨跑');
      await run.getByText('目标 3公里').waitFor();
      await callAsPage(page, env, 'POST', '/habits/1/check-ins', { value: 3, mood: 4, note: null });
      const doneBefore = await doneOn(page, env, day);
      const edit = page.getByRole('dialog', { name: '编辑习惯' });
      let nextDay = '';
      if (!fault) {
        await run.getByRole('button', { name: '编辑' }).click();
        await edit.getByLabel('目标数量').fill('4');
        nextDay = await midnight('00:00:30');
      } else {
        nextDay = await midnight('00:00:30');
        await injectFault(env, fault);
        await run.getByRole('button', { name: '编辑' }).click();
        await edit.getByLabel('目标数量').fill('4');
      }
      await edit.getByRole('button', { name: '保存' }).click();
      await toast(page, '已保存，新频率从今天起生效').waitFor();
      const put = (await requestLog(env)).find((r) => r.method === 'PUT' && r.path === '/api/v1/habits/1/schedule');
      const from = put.body.effective_from ?? `(left to the service: ${nextDay})`;
      console.log(`     ${day} → ${nextDay}: PUT effective_from ${from}; ${day} done ${doneBefore} → ${await doneOn(page, env, day)}`);
      assert.ok(put.body.effective_from === undefined || put.body.effective_from === nextDay, `effective_from ${put.body.effective_from}`);
      assert.equal(await doneOn(page, env, day), doneBefore);
      const held = await callAsPage(page, env, 'GET', '/habits');
      assert.equal(held.find((habit) => habit.name === '晨跑').schedule.target_count, 4);
    } finally {
      await setServiceClock(env, RUNNER_ZONE);
    }
  });
}

/** Creates a plan on the plans tab with the date picker's 今天; answers the POST and the head of the day it is listed under. */
async function planForToday(page, env, title) {
  const card = page.locator('.plans-card');
  await card.getByRole('button', { name: '新建计划' }).click();
  const form = page.getByRole('dialog', { name: '新建计划' });
  await form.getByLabel('内容').fill(title);
  await form.getByRole('button', { name: /^计划日/ }).click();
  await page.getByRole('dialog', { name: '计划日' }).getByRole('button', { name: '今天' }).click();
  await form.getByRole('button', { name: '创建' }).click();
  await toast(page, '计划已创建').waitFor();
  const post = (await requestLog(env)).find((r) => r.method === 'POST' && r.path === '/api/v1/plans');
  const group = card.locator('.plan-day', { has: page.getByText(title) });
  return { post, head: (await group.locator('.plan-day__head span').first().textContent()).trim() };
}

test('service day: the plan form\'s 今天 after the service\'s midnight files on the new day, listed under 今天', async ({ page, context, env }) => {
  try {
    const { day, midnight } = await beforeMidnight(page, context, env);
    await openSignedIn(page, env, '/profile?tab=plan');
    const card = page.locator('.plans-card');
    await card.getByText(/^近 30 天/).waitFor();
    const nextDay = await midnight('00:00:30');

    const { post, head } = await planForToday(page, env, '过了零点再排');
    console.log(`     ${day} → ${nextDay}: POST plan_date ${post.body.plan_date}, listed under ${head}`);
    assert.equal(post.body.plan_date, nextDay);
    assert.equal(head, '今天');
    assert.equal(await page.getByText('补记过去的计划？').count(), 0);
  } finally {
    await setServiceClock(env, RUNNER_ZONE);
  }
});

const habitFigure = (page) => page.locator('.stat', { hasText: '习惯完成率' }).locator('.stat__sub');

for (const { name, after } of [
  {
    name: 'at the service\'s midnight',
    after: async ({ midnight }) => midnight('00:00:30'),
  },
  {
    name: 'after a check-in filed on the new day',
    after: async ({ page, env, day }) => {
      // The page has not seen the midnight yet (a device asleep at that moment).
      const next = await setServiceClock(env, SERVICE_ZONE, iso(shanghai(day, '00:00:30', 1)));
      const habitCard = page.getByRole('region', { name: '今日习惯' });
      await habitCard.getByRole('button', { name: '切换到待打卡明细' }).click();
      await habitCard.getByRole('button', { name: /晨跑/ }).click();
      await page.getByRole('dialog', { name: '为「晨跑」打卡' }).getByRole('button', { name: '打卡', exact: true }).click();
      await page.getByText(/已打卡 · 第 \d+ 天/).waitFor();
      return next;
    },
  },
]) {
  test(`service day: the home page left open shows the service's new day ${name}`, async ({ page, context, env }) => {
    try {
      const { day, midnight } = await beforeMidnight(page, context, env);
      await openSignedIn(page, env, '/');
      await habitFigure(page).waitFor();
      const shownBefore = await habitFigure(page).textContent();
      const nextDay = await after({ page, env, day, midnight });
      const held = await callAsPage(page, env, 'GET', '/today');
      assert.equal(held.today, nextDay);
      const expected = `${held.done_count}/${held.required_count} 项`;
      await until(async () => (await habitFigure(page).textContent()) === expected, `the home page to show ${expected}`).catch(async (failure) => {
        throw new Error(`${failure.message}; it shows ${await habitFigure(page).textContent()} (before: ${shownBefore})`);
      });
      console.log(`     ${day} → ${nextDay}: shown ${shownBefore} → ${await habitFigure(page).textContent()}, service ${expected}`);
    } finally {
      await setServiceClock(env, RUNNER_ZONE);
    }
  });
}

// At 20:00 in Shanghai it is already the next day on Kiritimati (UTC+14); at 09:00 it is still the day before in Los Angeles.
for (const { zone, time } of [
  { zone: 'Pacific/Kiritimati', time: '20:00:00' },
  { zone: 'America/Los_Angeles', time: '09:00:00' },
]) {
  test(`service day: a plans tab opened in ${zone} while the service was unreachable files on the service's day once it answers`, async ({ page, context, env }) => {
    try {
      const instant = shanghai(shanghaiDay(), time);
      const serviceDay = await setServiceClock(env, SERVICE_ZONE, iso(instant));
      await env.service.reset();
      await page.clock.setFixedTime(instant);
      await setBrowserZone(context, page, zone);
      // The stored sign-in is still confirmed; everything else finds no service.
      const unreachable = (route) => (route.request().url().endsWith('/auth/me') ? route.fallback() : route.abort('connectionrefused'));
      await page.route('**/api/v1/**', unreachable);
      await openSignedIn(page, env, '/profile?tab=plan');
      const card = page.locator('.plans-card');
      await card.getByRole('button', { name: '重试' }).waitFor();
      const deviceDay = await page.evaluate(() => new Date().toLocaleDateString('sv'));
      assert.notEqual(deviceDay, serviceDay);

      // The service answers again; nobody presses 重试.
      await page.unroute('**/api/v1/**', unreachable);
      await card.getByText(/^近 30 天/).waitFor();
      const { post, head } = await planForToday(page, env, '等服务回来再排');
      console.log(`     service ${serviceDay}, device ${deviceDay}: POST plan_date ${post.body.plan_date}, listed under ${head}`);
      assert.equal(post.body.plan_date, serviceDay);
      assert.equal(head, '今天');
    } finally {
      await setServiceClock(env, RUNNER_ZONE);
    }
  });
}
