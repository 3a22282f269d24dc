import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { openSignedIn, requestLog } from './signedIn.mjs';

test('account: the level is computed once for the top bar and the page, the figures load, signing out ends on the sign-in page', async ({ page, env }) => {
  await openSignedIn(page, env, '/account');
  const account = page.getByRole('button', { name: /^账户：小满，等级 \d+$/ });
  await account.waitFor();
  const level = (await account.ariaSnapshot()).match(/等级 (\d+)/)[1];
  assert.equal(await account.locator('.level-badge').textContent(), `Lv.${level}`);
  const growth = page.locator('section').filter({ hasText: '游戏化晋级' });
  await growth.getByText(`Lv.${level}`, { exact: true }).waitFor();
  await growth.getByText(/^距「.+」还需 \d+ XP/).waitFor();
  await growth.getByText(/^累计经验 \d+ XP · 本级 \d+\/\d+$/).waitFor();
  await growth.getByText('近 12 月打卡').waitFor();

  const log = await requestLog(env);
  const stats = log.filter((r) => r.path === '/api/v1/stats');
  assert.deepEqual(stats.map((r) => r.query), [{ period: 'month', limit: '12' }, { period: 'month', limit: '12' }]);
  // The focus minutes of the twelve months, asked once in windows of at most 62 days.
  const windows = log.filter((r) => r.path === '/api/v1/focus-sessions').map((r) => `${r.query.start}~${r.query.end}`);
  assert.ok(windows.length >= 6);
  assert.equal(new Set(windows).size, windows.length);

  await page.getByRole('button', { name: '退出登录' }).click();
  await page.getByRole('button', { name: '退出', exact: true }).click();
  await page.waitForURL(/\/login$/);
  assert.equal(await page.evaluate(() => localStorage.getItem('novaquill.dash.token')), null);
});
