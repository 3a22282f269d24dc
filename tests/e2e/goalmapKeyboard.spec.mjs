// The goal map with the keyboard alone, and what it says to assistive technology.
import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { laidOutPositions, openSignedIn } from './signedIn.mjs';

const goalCard = (page, title) => page.locator('.react-flow__node-goal').filter({ hasText: title });

/** The text of the element with the focus, and whether it is a map card. */
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    return { text: element?.textContent ?? '', card: !!element?.matches('.react-flow__node'), id: element?.getAttribute('data-id') ?? null };
  });

/** Focuses a card as Tab does, and opens its menu with Shift+F10; the menu's first item takes the focus. */
async function openMenuByKeyboard(page, card) {
  await card.focus();
  await page.keyboard.press('Shift+F10');
  await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'menuitem');
  return page.getByRole('menu');
}

/** Moves the focus to a menu item with the arrow keys and chooses it with `key`. */
async function chooseByKeyboard(page, label, key) {
  for (let presses = 0; (await focused(page)).text !== label; presses += 1) {
    assert.ok(presses < 8, `${label} reached by ArrowDown`);
    await page.keyboard.press('ArrowDown');
  }
  await page.keyboard.press(key);
}

test('goal map keyboard: a card\'s menu opens from the keyboard and runs each of its actions; Escape goes back to the card', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  const child = goalCard(page, '今年跑够 500 公里');
  const childId = await child.getAttribute('data-id');
  const backOnCard = async () => assert.deepEqual(await focused(page).then(({ card, id }) => ({ card, id })), { card: true, id: childId });

  // The menu: focus on its first item; Escape closes it and the card has the focus again.
  let menu = await openMenuByKeyboard(page, child);
  assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), ['查看详情', '目标拆分', '创建计划', '取消拆解']);
  assert.equal((await focused(page)).text, '查看详情');
  await page.keyboard.press('ArrowUp');
  assert.equal((await focused(page)).text, '取消拆解');
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
  await backOnCard();

  // 查看详情 with Enter: the goal form for this goal; Escape closes it, the card has the focus.
  await openMenuByKeyboard(page, child);
  await chooseByKeyboard(page, '查看详情', 'Enter');
  const edit = page.getByRole('dialog', { name: '编辑目标' });
  await edit.waitFor();
  assert.equal(await edit.getByLabel('名称').inputValue(), '今年跑够 500 公里');
  await page.keyboard.press('Escape');
  await edit.waitFor({ state: 'detached' });
  await backOnCard();

  // 目标拆分 with Space: a new goal under this one, created from the keyboard.
  await openMenuByKeyboard(page, child);
  await chooseByKeyboard(page, '目标拆分', ' ');
  const split = page.getByRole('dialog', { name: '新建目标' });
  await split.getByLabel('上层目标（已锁定）').filter({ hasText: '今年跑够 500 公里' }).waitFor();
  await split.getByLabel('名称').fill('周末长跑');
  await page.keyboard.press('Enter');
  await page.locator('#dash-toast-host').getByText('✓ 目标已创建').waitFor();
  await goalCard(page, '周末长跑').waitFor();

  // 创建计划 with Enter: the plan form says which goal it will join.
  await openMenuByKeyboard(page, child);
  await chooseByKeyboard(page, '创建计划', 'Enter');
  const planForm = page.getByRole('dialog', { name: '新建计划' });
  await planForm.getByText('创建后关联到「今年跑够 500 公里」').waitFor();
  await page.keyboard.press('Escape');
  await planForm.waitFor({ state: 'detached' });
  await backOnCard();

  // 取消拆解 with Enter: the confirmation has the focus on its confirm button; Enter confirms.
  await openMenuByKeyboard(page, child);
  await chooseByKeyboard(page, '取消拆解', 'Enter');
  const confirm = page.getByRole('dialog', { name: '取消拆解？' });
  await confirm.waitFor();
  await page.keyboard.press('Enter');
  await page.locator('#dash-toast-host').getByText('✓ 已取消拆解').waitFor();
  await page.waitForFunction(() => [...document.querySelectorAll('.react-flow__edge')].filter((edge) => edge.textContent === '拆解').length === 3);
});

test('goal map keyboard: cards are named by what they show, edges by their ends and out of Tab order, controls in Chinese; a focused card has a ring', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  const root = goalCard(page, '今年更健康');
  const names = await page.evaluate(() =>
    [...document.querySelectorAll('.react-flow__node')].map((node) => `${node.getAttribute('aria-label')} (${node.getAttribute('aria-roledescription')})`),
  );
  assert.ok(names.every((name) => !name.startsWith('null')), `every card named: ${names.join(' | ')}`);
  assert.match(await root.getAttribute('aria-label'), /^今年更健康，进度 .+，进行中$/);
  assert.equal(await root.getAttribute('aria-roledescription'), '目标');

  const edges = await page.evaluate(() =>
    [...document.querySelectorAll('.react-flow__edge')].map((edge) => ({ tabbable: edge.tabIndex >= 0, name: edge.getAttribute('aria-label') })),
  );
  assert.deepEqual(edges.filter((edge) => edge.tabbable), [], 'no edge is a Tab stop');
  assert.deepEqual(edges.filter((edge) => !/^「.+」到「.+」，(执行喂养|目标拆解)$/.test(edge.name ?? '')), [], 'every edge named by its ends');

  const controls = await page.locator('.react-flow__controls').evaluate((panel) => ({
    name: panel.getAttribute('aria-label'),
    buttons: [...panel.querySelectorAll('button')].map((button) => button.getAttribute('aria-label')),
  }));
  assert.deepEqual(controls, { name: '缩放控制', buttons: ['放大', '缩小', '适应视图', '自动布局'] });

  // The keyboard's focus shows a ring; a card not focused has none.
  const ring = () => root.evaluate((node) => ({ visible: node.matches(':focus-visible'), outline: getComputedStyle(node).outlineStyle }));
  assert.deepEqual(await ring(), { visible: false, outline: 'none' });
  await root.focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  assert.deepEqual(await ring(), { visible: true, outline: 'solid' });
});
