import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { RUNNER_ZONE, injectFault, openSignedIn, requestLog, setBrowserZone, setServiceClock } from './signedIn.mjs';

const toast = (page, text) => page.locator('#dash-toast-host').getByText(`✓ ${text}`, { exact: true });
const habitRow = (page, name) =>
  page.getByRole('tabpanel', { name: '习惯' }).locator('.habit-line', { has: page.locator('.ent-title', { hasText: name }) });

/** The stand-in runs in Shanghai (UTC+8); its day now, and an instant of that day at a Shanghai time. */
const SERVICE_ZONE = 'Asia/Shanghai';
const shanghaiDay = () => new Date(Date.now() + 8 * 3600_000).toISOString().slice(0, 10);
const shanghai = (day, time) => new Date(`${day}T${time}+08:00`).toISOString();

// At 20:00 in Shanghai it is already the next day on Kiritimati (UTC+14); at 09:00 it is still the day before in Los Angeles.
for (const { ahead, zone, time, target } of [
  { ahead: 'a day ahead of', zone: 'Pacific/Kiritimati', time: '20:00:00', target: 4 },
  { ahead: 'a day behind', zone: 'America/Los_Angeles', time: '09:00:00', target: 10 },
]) {
  test(`records: with the browser ${ahead} the service, habit changes take effect on the service's day`, async ({ page, context, env }) => {
    try {
      // The browser's clock stands at the service's instant: only the zones differ.
      const instant = shanghai(shanghaiDay(), time);
      const serviceDay = await setServiceClock(env, SERVICE_ZONE, instant);
      await env.service.reset();
      await page.clock.setFixedTime(instant);
      await setBrowserZone(context, page, zone);
      await openSignedIn(page, env, '/profile');
      const deviceDay = await page.evaluate(() => new Date().toLocaleDateString('sv'));
      assert.notEqual(deviceDay, serviceDay);

      // A changed target: sent from the service's day, shown today, and yesterday's streak stands.
      const run = habitRow(page, '晨跑');
      await run.getByText('目标 3公里').waitFor();
      const streak = async () => (await run.locator('.ent-sub').first().textContent()).match(/连击 \d+ 天/)?.[0] ?? '';
      const streakBefore = await streak();
      await run.getByRole('button', { name: '编辑' }).click();
      const edit = page.getByRole('dialog', { name: '编辑习惯' });
      await edit.getByLabel('目标数量').fill(String(target));
      await edit.getByRole('button', { name: '保存' }).click();
      await toast(page, '已保存，新频率从今天起生效').waitFor();
      await run.getByText(`目标 ${target}公里`).waitFor();
      const put = (await requestLog(env)).find((r) => r.method === 'PUT' && r.path === '/api/v1/habits/1/schedule');
      assert.equal(put.body.effective_from, serviceDay);
      assert.equal(await streak(), streakBefore);

      // A new daily habit is asked for today.
      await page.getByRole('button', { name: '新建习惯' }).click();
      const create = page.getByRole('dialog', { name: '新建习惯' });
      await create.getByLabel('名称').fill('拉伸十分钟');
      await create.getByRole('button', { name: '创建' }).click();
      await toast(page, '已创建').waitFor();
      await page.getByRole('button', { name: '打卡「拉伸十分钟」', exact: true }).waitFor();
      const posted = (await requestLog(env)).find((r) => r.method === 'POST' && r.path === '/api/v1/habits');
      assert.equal(posted.body.schedule.effective_from, serviceDay);
      assert.equal(await habitRow(page, '拉伸十分钟').getByText('今天不要求').count(), 0);
      console.log(
        `     service ${serviceDay}, device ${deviceDay}: PUT effective_from ${put.body.effective_from}; row「${(await run.locator('.ent-sub').first().textContent()).trim()}」`,
      );
    } finally {
      await setServiceClock(env, RUNNER_ZONE);
    }
  });
}

test('records: a habit edit whose name is saved and whose cadence is not says so and shows what the service holds', async ({ page, env }) => {
  await openSignedIn(page, env, '/profile');
  await habitRow(page, '晨跑').getByText('目标 3公里').waitFor();
  await injectFault(env, { method: 'PUT', path: '/habits/1/schedule', status: 503 });
  await habitRow(page, '晨跑').getByRole('button', { name: '编辑' }).click();
  const edit = page.getByRole('dialog', { name: '编辑习惯' });
  await edit.getByLabel('名称').fill('清晨慢跑');
  await edit.getByLabel('目标数量').fill('4');
  await edit.getByRole('button', { name: '保存' }).click();
  await edit.getByText('名称已保存；新频率没有保存：服务繁忙，请稍后重试。再点「保存」只重试频率').waitFor();
  // The list behind is read again: the saved name beside the cadence the service still holds.
  await habitRow(page, '清晨慢跑').getByText('目标 3公里').waitFor();

  // 保存 again sends only the cadence.
  await edit.getByRole('button', { name: '保存' }).click();
  await toast(page, '已保存，新频率从今天起生效').waitFor();
  await habitRow(page, '清晨慢跑').getByText('目标 4公里').waitFor();
  const writes = (await requestLog(env)).filter((r) => r.path === '/api/v1/habits/1' || r.path === '/api/v1/habits/1/schedule');
  assert.deepEqual(
    writes.map((r) => `${r.method} ${r.path}`),
    ['PATCH /api/v1/habits/1', 'PUT /api/v1/habits/1/schedule', 'PUT /api/v1/habits/1/schedule'],
  );
});

test('records: unit fields count as the service does: 25 Chinese characters stay whole and are refused, 20 🏃 and 16 🏃 are saved whole', async ({ page, env }) => {
  const sent = async (method, path) => (await requestLog(env)).filter((r) => r.method === method && r.path === path);
  // Typed in one go, as a paste or an input method puts text in.
  const typeInto = async (field, text) => {
    await field.fill('');
    await field.focus();
    await page.keyboard.insertText(text);
  };

  // A habit's unit: at most 20.
  await openSignedIn(page, env, '/profile');
  const run = habitRow(page, '晨跑');
  await run.getByText('目标 3公里').waitFor();
  await run.getByRole('button', { name: '编辑' }).click();
  const edit = page.getByRole('dialog', { name: '编辑习惯' });
  const habitUnit = edit.getByRole('textbox', { name: '习惯单位' });
  await typeInto(habitUnit, '跑'.repeat(25));
  assert.equal(await habitUnit.inputValue(), '跑'.repeat(25));
  await edit.getByText('单位最多 20 个字，现在 25 个字，请删掉 5 个字').waitFor();
  await edit.getByRole('button', { name: '保存' }).click();
  await typeInto(habitUnit, '🏃'.repeat(20));
  assert.equal(await edit.getByText(/请删掉/).count(), 0);
  await edit.getByRole('button', { name: '保存' }).click();
  await toast(page, '已保存，新频率从今天起生效').waitFor();
  await run.getByText(`目标 3${'🏃'.repeat(20)}`).waitFor();
  const schedules = await sent('PUT', '/api/v1/habits/1/schedule');
  assert.deepEqual(schedules.map((r) => r.body.unit), ['🏃'.repeat(20)]);

  // A goal's unit: at most 16.
  await page.getByRole('tab', { name: '目标' }).click();
  await page.getByRole('button', { name: '新建目标', exact: true }).click();
  const create = page.getByRole('dialog', { name: '新建目标' });
  await create.getByLabel('名称').fill('跑够 500 公里');
  await create.getByRole('button', { name: '目标形态' }).click();
  await page.getByRole('option', { name: /累计量/ }).click();
  await create.getByLabel('目标数值').fill('500');
  const goalUnit = create.getByRole('textbox', { name: '目标单位' });
  await typeInto(goalUnit, '跑'.repeat(25));
  assert.equal(await goalUnit.inputValue(), '跑'.repeat(25));
  await create.getByText('目标单位最多 16 个字，现在 25 个字，请删掉 9 个字').waitFor();
  await create.getByRole('button', { name: '创建' }).click();
  await typeInto(goalUnit, '🏃'.repeat(16));
  await create.getByRole('button', { name: '创建' }).click();
  await toast(page, '目标已创建').waitFor();
  const goals = await sent('POST', '/api/v1/goals');
  assert.deepEqual(goals.map((r) => r.body.unit), ['🏃'.repeat(16)]);
});
