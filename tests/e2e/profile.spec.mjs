import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';
import { openSignedIn, requestLog } from './signedIn.mjs';

const toast = (page, text) => page.locator('#dash-toast-host').getByText(`✓ ${text}`, { exact: true });

async function publishVersion(env, version) {
  const login = await fetch(`${env.service.api}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ login: DEMO.admin.user_code, password: DEMO.admin.password }),
  });
  const { access_token: token } = await login.json();
  const answer = await fetch(`${env.service.api}/admin/app/updates`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ version, notes: '更快的打卡' }),
  });
  assert.ok(answer.ok, `publishing failed: ${answer.status}`);
}

test('profile: a created habit and a changed target show on the habits tab at once', async ({ page, env }) => {
  await openSignedIn(page, env, '/profile');
  await page.locator('.topbar h1').filter({ hasText: '我的' }).waitFor();
  const panel = page.getByRole('tabpanel', { name: '习惯' });
  await panel.getByText(/^共 \d+ 个/).waitFor();
  const row = (name) => panel.locator('.habit-line', { has: page.locator('.ent-title', { hasText: name }) });

  // A changed target: the row reads the new one without leaving the tab.
  await row('晨跑').getByText('目标 3公里').waitFor();
  await row('晨跑').getByRole('button', { name: '编辑' }).click();
  const edit = page.getByRole('dialog', { name: '编辑习惯' });
  await edit.getByLabel('目标数量').fill('5');
  await edit.getByRole('button', { name: '保存' }).click();
  await toast(page, '已保存，新频率从今天起生效').waitFor();
  await row('晨跑').getByText('目标 5公里').waitFor();
  assert.equal(await row('晨跑').getByText('目标 3公里').count(), 0);

  // A created habit: its row comes with its check button and today's state.
  await panel.getByRole('button', { name: '新建习惯' }).click();
  const form = page.getByRole('dialog', { name: '新建习惯' });
  await form.getByRole('button', { name: '从模板开始' }).click();
  await page.getByRole('option', { name: /晨读 20 分钟/ }).click();
  assert.equal(await form.getByLabel('名称').inputValue(), '晨读 20 分钟');
  await form.getByLabel('名称').fill('晨读半小时');
  await form.getByRole('button', { name: '创建' }).click();
  await toast(page, '已创建').waitFor();
  const created = (await requestLog(env)).find((r) => r.method === 'POST' && r.path === '/api/v1/habits');
  assert.equal(created.body.name, '晨读半小时');
  assert.notEqual(created.body.template_id, null);
  await row('晨读半小时').getByText('目标 20分钟').waitFor();

  const check = page.getByRole('button', { name: '打卡「晨读半小时」', exact: true });
  await check.click();
  await page.getByRole('button', { name: '打卡', exact: true }).click();
  await toast(page, '已打卡 · 第 1 天').waitFor();
  const done = page.getByRole('button', { name: '查看「晨读半小时」的打卡记录', exact: true });
  assert.equal(await done.getAttribute('aria-pressed'), 'true');
  assert.equal(await done.textContent(), '✓');
});

test('profile: a lunar countdown is created and listed with its pills', async ({ page, env }) => {
  await openSignedIn(page, env, '/profile?tab=countdown');
  const panel = page.getByRole('tabpanel', { name: '倒计时' });
  await panel.getByRole('button', { name: '新建倒计时' }).click();
  const form = page.getByRole('dialog', { name: '新建倒计时' });
  await form.getByLabel('标题').fill('外婆生日');
  await form.getByRole('button', { name: '目标日' }).click();
  await page.locator('.dp-day:not([disabled])').filter({ hasText: /^15$/ }).first().click();
  await form.getByText('每年重复').click();
  await form.getByText('农历周年').click();
  await form.getByRole('button', { name: '始终' }).click();
  await form.getByRole('button', { name: '创建' }).click();
  await toast(page, '倒计时已创建').waitFor();
  const row = panel.locator('.ent-item', { hasText: '外婆生日' });
  for (const pill of ['每年', '农历', '始终']) await row.locator('.pill', { hasText: pill }).waitFor();
  await row.locator('.ent-num').filter({ hasText: /天后|就是今天/ }).waitFor();
  const sent = (await requestLog(env)).find((r) => r.method === 'POST' && r.path === '/api/v1/countdowns');
  assert.equal(sent.body.lunar, true);
  assert.equal(sent.body.repeat_yearly, true);
  assert.equal(sent.body.remind_days, 3650);
});

test('profile: the update card offers a newer published version; outside the shell the download needs the desktop app', async ({ page, env }) => {
  await publishVersion(env, '9.9.9');
  await openSignedIn(page, env, '/profile');
  const card = page.locator('.update-card');
  await card.getByText('发现新版本 v9.9.9').waitFor();
  await card.getByText('更快的打卡').waitFor();
  await card.getByRole('button', { name: '立即更新' }).click();
  await card.getByText('桌面壳不可用').waitFor();
  await card.getByRole('button', { name: '立即更新' }).waitFor();
  await page.getByRole('button', { name: '查询设备/权限状态' }).click();
  await page.getByText('查询失败：桌面壳不可用').waitFor();
});
