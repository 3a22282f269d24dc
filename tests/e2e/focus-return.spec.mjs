// Where the keyboard focus goes when the element that had it leaves the page.
import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { openSignedIn, until } from './signedIn.mjs';

async function openTodo(page, env) {
  await openSignedIn(page, env, '/');
  const habitCard = page.getByRole('region', { name: '今日习惯' });
  await habitCard.getByRole('button', { name: '切换到待打卡明细' }).click();
  await habitCard.getByText('待打卡 4 项').waitFor();
  return habitCard;
}

test('focus: after 打卡 the row that took the checked-in one\'s place has the focus', async ({ page, env }) => {
  const habitCard = await openTodo(page, env);
  const run = habitCard.getByRole('button', { name: /晨跑/ });
  await run.focus();
  await page.keyboard.press('Enter');
  const sheet = page.getByRole('dialog', { name: '为「晨跑」打卡' });
  await sheet.getByRole('button', { name: '打卡', exact: true }).click();
  await sheet.waitFor({ state: 'detached' });
  await habitCard.getByText('待打卡 3 项').waitFor();
  const focused = await habitCard.evaluate((card) => {
    const element = document.activeElement;
    return { inCard: card.contains(element), button: element?.tagName === 'BUTTON', text: element?.textContent ?? '' };
  });
  assert.equal(focused.inCard && focused.button, true, `focus on ${JSON.stringify(focused)}`);
  assert.doesNotMatch(focused.text, /晨跑/);
});

test('focus: after 开始专注 the focus dialog\'s 暂停 has the focus, after 提前结束 its 完成', async ({ page, env }) => {
  const habitCard = await openTodo(page, env);
  await habitCard.getByRole('button', { name: /晨跑/ }).click();
  await page.getByRole('button', { name: '为「晨跑」开始专注' }).click();
  const dialog = page.getByRole('dialog', { name: '专注 · 晨跑' });
  await dialog.getByRole('button', { name: '开始专注' }).click();
  const pause = dialog.getByRole('button', { name: '暂停' });
  await until(() => pause.evaluate((button) => button === document.activeElement), 'the focus on 暂停 while the period runs');
  await dialog.getByRole('button', { name: '提前结束' }).click();
  const done = dialog.getByRole('button', { name: '完成', exact: true });
  await done.waitFor();
  await until(() => done.evaluate((button) => button === document.activeElement), 'the focus on 完成');
});
