import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';
import { TOKEN_KEY, signIn } from './signedIn.mjs';

const storedToken = (page) => page.evaluate((key) => localStorage.getItem(key), TOKEN_KEY);
const title = (page) => page.locator('.topbar h1');

test('signs in with the demo account, stays signed in across a reload, signs out', async ({ page, env }) => {
  await page.goto(`${env.site}/`);
  await page.waitForURL(`${env.site}/login`);
  await signIn(page, env.site, DEMO.user);
  await title(page).filter({ hasText: '执行总览' }).waitFor();
  assert.ok(await storedToken(page), 'token stored after signing in');

  await page.reload();
  await title(page).filter({ hasText: '执行总览' }).waitFor();
  assert.equal(new URL(page.url()).pathname, '/');

  await page.getByRole('button', { name: `账户：${DEMO.user.nickname}` }).click();
  await page.waitForURL(`${env.site}/account`);
  await page.getByRole('button', { name: '退出登录' }).click();
  await page.getByRole('dialog', { name: '退出登录？' }).getByRole('button', { name: '退出' }).click();
  await page.waitForURL(`${env.site}/login`);
  assert.equal(await storedToken(page), null);
  // The next step after signing out is signing in: the account field has the focus.
  await page.getByLabel('用户码 / 邮箱').waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'login-account');

  await page.goto(`${env.site}/analytics`);
  await page.waitForURL(`${env.site}/login`);
});

/** Whether two boxes share any area. */
const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

test("a wrong password shows the service's text beside the card, at a desktop and a phone width", async ({ page, env }) => {
  const refusal = await fetch(`${env.service.api}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ login: DEMO.user.user_code, password: 'not-the-password' }),
  });
  const { detail } = await refusal.json();
  assert.equal(typeof detail, 'string');

  for (const viewport of [
    { width: 1280, height: 800 },
    { width: 375, height: 740 },
  ]) {
    await page.setViewportSize(viewport);
    await page.goto(`${env.site}/login`);
    await page.getByLabel('用户码 / 邮箱').fill(DEMO.user.user_code);
    await page.getByLabel('密码').fill('not-the-password');
    await page.getByRole('button', { name: '登录' }).click();
    const toast = page.locator('#dash-toast-host').getByText(`✕ ${detail}`, { exact: true });
    await toast.waitFor();
    assert.equal(new URL(page.url()).pathname, '/login');
    assert.equal(await page.getByLabel('密码').inputValue(), 'not-the-password');
    assert.equal(await storedToken(page), null);
    // The toast covers none of the card: its title, fields and button stay in sight.
    const [shown, card] = [await toast.boundingBox(), await page.locator('.login-card').boundingBox()];
    assert.ok(!overlap(shown, card), `at ${viewport.width} px the toast ${JSON.stringify(shown)} covers the card ${JSON.stringify(card)}`);
  }
});

test('the administrators\' navigation shows only for the administrator', async ({ page, env }) => {
  await signIn(page, env.site, DEMO.user);
  await title(page).filter({ hasText: '执行总览' }).waitFor();
  assert.equal(await page.locator('aside').getByText('管理员', { exact: true }).count(), 0);
  assert.equal(await page.getByRole('link', { name: '管理后台' }).count(), 0);
  await page.goto(`${env.site}/admin`);
  await title(page).filter({ hasText: '执行总览' }).waitFor();
  assert.equal(new URL(page.url()).pathname, '/');

  await page.evaluate((key) => localStorage.removeItem(key), TOKEN_KEY);
  await signIn(page, env.site, DEMO.admin);
  await page.locator('aside').getByText('管理员', { exact: true }).waitFor();
  await page.getByRole('link', { name: '管理后台' }).click();
  await page.waitForURL(`${env.site}/admin`);
  await title(page).filter({ hasText: '管理后台' }).waitFor();
});

test('an entry script that cannot be loaded is said so, with a reload that brings the page back', async ({ page, env }) => {
  const html = await (await fetch(`${env.site}/login`)).text();
  const entry = new URL(/<link rel="modulepreload" crossorigin href="([^"]+)">/.exec(html)[1], env.site).href;
  await page.route(entry, (route) => route.abort());
  await page.goto(`${env.site}/login`);
  const notice = page.getByRole('alert').filter({ hasText: '页面未能加载' });
  await notice.waitFor();
  const reload = notice.getByRole('button', { name: '重新加载' });
  assert.equal(await reload.evaluate((button) => button === document.activeElement), true);

  await page.unroute(entry);
  await reload.click();
  await page.getByLabel('用户码 / 邮箱').waitFor();
  assert.equal(await page.getByRole('alert').filter({ hasText: '页面未能加载' }).count(), 0);
});
