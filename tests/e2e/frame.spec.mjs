import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';
import { signIn } from './signedIn.mjs';

/** Where the keyboard focus is: inside the drawer?, off screen?, its name. */
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    const rect = element.getBoundingClientRect();
    return {
      inDrawer: element.closest('aside.sidebar') !== null,
      offScreen: rect.right <= 0 || rect.left >= window.innerWidth,
      name: element.getAttribute('aria-label') ?? element.textContent.trim().slice(0, 12),
    };
  });

async function tabbing(page, presses, key = 'Tab') {
  const stops = [];
  for (let i = 0; i < presses; i += 1) {
    await page.keyboard.press(key);
    stops.push(await focused(page));
  }
  return stops;
}

test('phone frame: signing in focuses the title, a closed drawer is out of the Tab order, an open one traps it', async ({ page, env }) => {
  await page.setViewportSize({ width: 375, height: 740 });
  await signIn(page, env.site, DEMO.user);
  const title = page.locator('#topbar-title');
  await title.filter({ hasText: '执行总览' }).waitFor();
  await until(page, () => document.activeElement?.id === 'topbar-title', 'the focus on the page title after signing in');

  // Closed: Tab never lands on the hidden drawer's links.
  const closed = await tabbing(page, 12);
  assert.deepEqual(closed.filter((stop) => stop.inDrawer || stop.offScreen), []);

  // Shift+Tab from the title reaches the menu button, not the last drawer link.
  await title.focus();
  await page.keyboard.press('Shift+Tab');
  const menu = page.getByRole('button', { name: '打开导航' });
  assert.equal((await focused(page)).name, '打开导航');
  assert.equal(await menu.getAttribute('aria-expanded'), 'false');

  // Open: the drawer takes the focus and keeps it, forwards and backwards.
  await page.keyboard.press('Enter');
  assert.equal(await menu.getAttribute('aria-expanded'), 'true');
  await until(page, () => document.activeElement?.closest('aside.sidebar.open') !== null, 'the focus in the open drawer');
  await until(page, () => document.querySelector('aside.sidebar').getBoundingClientRect().left === 0, 'the drawer slid in');
  for (const key of ['Tab', 'Shift+Tab']) {
    const open = await tabbing(page, 12, key);
    assert.deepEqual(open.filter((stop) => !stop.inDrawer || stop.offScreen), [], `${key} stays in the drawer`);
  }

  // Escape closes it and gives the focus back to the menu button.
  await page.keyboard.press('Escape');
  assert.equal(await menu.getAttribute('aria-expanded'), 'false');
  assert.equal((await focused(page)).name, '打开导航');

  // Choosing a page in the drawer closes it and puts the focus on the new page's title.
  await page.keyboard.press('Enter');
  await page.getByRole('link', { name: '复盘分析' }).first().waitFor();
  await until(page, () => document.querySelector('aside.sidebar').getBoundingClientRect().left === 0, 'the drawer slid in again');
  await page.locator('aside.sidebar').getByRole('link', { name: '复盘分析' }).press('Enter');
  await title.filter({ hasText: '复盘分析' }).waitFor();
  assert.equal(await menu.getAttribute('aria-expanded'), 'false');
  await until(page, () => document.activeElement?.id === 'topbar-title', 'the focus on the new title');

  // The level badge sits beside the avatar's letter, not over it.
  const badge = page.locator('.account-btn .level-badge');
  await badge.waitFor();
  const overlap = await page.$eval('.account-btn__avatar', (avatar) => {
    const range = document.createRange();
    range.selectNodeContents(avatar.firstChild);
    const letter = range.getBoundingClientRect();
    const badgeRect = avatar.querySelector('.level-badge').getBoundingClientRect();
    const width = Math.min(letter.right, badgeRect.right) - Math.max(letter.left, badgeRect.left);
    const height = Math.min(letter.bottom, badgeRect.bottom) - Math.max(letter.top, badgeRect.top);
    return width > 0 && height > 0 ? [width, height] : null;
  });
  assert.equal(overlap, null);
});

/** Polls a condition evaluated in the page. */
async function until(page, condition, what) {
  await page.waitForFunction(condition).catch(() => {
    throw new Error(`timed out waiting for ${what}`);
  });
}
