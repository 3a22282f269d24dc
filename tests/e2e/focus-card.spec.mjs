import assert from 'node:assert/strict';
import { test } from './lib.mjs';

test('the focus card route draws the idle card outside the shell, signed out, without errors', async ({ page, env }) => {
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${env.site}/focus-card`);
  const card = page.getByRole('status', { name: '专注倒计时卡片' });
  await card.waitFor();
  assert.equal(new URL(page.url()).pathname, '/focus-card');
  assert.equal((await card.locator('.focus-card-clock').textContent()).trim(), '00:00');
  assert.equal(await card.locator('.focus-card-label').textContent(), '专注');
  const fill = await card.locator('.focus-card-fill').evaluate((bar) => bar.style.width);
  assert.equal(fill, '100%');
  // The card fills the viewport without scroll bars.
  const box = await card.boundingBox();
  const viewport = page.viewportSize();
  assert.deepEqual([box.width, box.height], [viewport.width, viewport.height]);
  // Without the shell the window buttons have nothing to act on and nothing breaks.
  await card.getByRole('button', { name: '✕ 关闭' }).click();
  await card.getByRole('button', { name: '📌 已置顶' }).click();
  assert.deepEqual(errors, []);
});
