import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';
import { TOKEN_KEY, injectFault, laidOutPositions, openSignedIn, requestLog, signIn, until } from './signedIn.mjs';

const goalCard = (page, title) => page.locator('.react-flow__node-goal').filter({ hasText: title });

test('goal map: the demo tree is laid out, a sub-goal is created from the menu, the list view survives a reload', async ({ page, env }) => {
  await signIn(page, env.site, DEMO.user);
  await page.goto(`${env.site}/goal-map`);

  // The demo tree: a rollup root with three sub-goals, a lunar birthday, and the wish upgraded into a goal.
  for (const title of ['今年更健康', '今年跑够 500 公里', '跑完一次半程马拉松', '体重降到 65 kg', '给妈妈过农历生日']) {
    await goalCard(page, title).waitFor();
  }
  await page.locator('.react-flow__node-wish').first().waitFor();
  await laidOutPositions(page, 5);
  assert.equal(await page.locator('.react-flow__edge').filter({ hasText: '拆解' }).count(), 3);

  // 目标拆分 from the root's menu: the form locks the parent.
  await goalCard(page, '今年更健康').click({ button: 'right' });
  const menu = page.getByRole('menu', { name: '目标「今年更健康」操作' });
  assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), ['查看详情', '目标拆分', '创建计划']);
  await menu.getByRole('menuitem', { name: '目标拆分' }).click();
  await page.getByLabel('上层目标（已锁定）').filter({ hasText: '今年更健康' }).waitFor();
  await page.getByLabel('名称').fill('每周游泳一次');
  await page.getByRole('button', { name: '创建' }).click();
  await page.locator('#dash-toast-host').getByText('✓ 目标已创建').waitFor();
  await goalCard(page, '每周游泳一次').waitFor();
  await laidOutPositions(page, 6);
  assert.equal(await page.locator('.react-flow__edge').filter({ hasText: '拆解' }).count(), 4);

  // The list view shows the new goal under its parent, and the choice survives a reload.
  await page.getByRole('button', { name: '列表', exact: true }).click();
  // 进行中 is the one section open at first.
  const row = page.locator('.goal-row--goal.goal-row--active').filter({ hasText: '每周游泳一次' });
  await row.waitFor();
  assert.match(await row.locator('.goal-row__title').textContent(), /^└ 每周游泳一次$/);
  assert.equal(await page.locator('.react-flow').count(), 0);

  await page.reload();
  await row.waitFor();
  assert.equal(await page.getByRole('button', { name: '列表', exact: true }).getAttribute('aria-pressed'), 'true');
  assert.equal(await page.evaluate(() => localStorage.getItem('novaquill.dash.goalmap.view')), 'list');

  await page.getByRole('button', { name: '导图', exact: true }).click();
  await goalCard(page, '每周游泳一次').waitFor();
  await laidOutPositions(page, 6);
  assert.equal(await page.evaluate(() => localStorage.getItem('novaquill.dash.goalmap.view')), 'map');
});

test('goal map: a connection dropped on a goal card makes it a sub-goal, others stay; deleting that edge undoes it', async ({ page, env }) => {
  await signIn(page, env.site, DEMO.user);
  await page.goto(`${env.site}/goal-map`);
  await laidOutPositions(page, 5);
  const subEdges = page.locator('.react-flow__edge').filter({ hasText: '拆解' });
  assert.equal(await subEdges.count(), 3);
  const placeOf = (title) => goalCard(page, title).evaluate((card) => card.style.transform);
  const before = await placeOf('体重降到 65 kg');

  // Select the root, drag from its right handle and let go over the body of the birthday goal.
  const root = goalCard(page, '今年更健康');
  await root.click();
  const handle = root.locator('.react-flow__handle.source[data-handleid="r"]');
  const from = await handle.boundingBox();
  const to = await goalCard(page, '给妈妈过农历生日').boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 12 });
  await page.mouse.up();
  await page.waitForFunction(() => [...document.querySelectorAll('.react-flow__edge')].filter((edge) => edge.textContent === '拆解').length === 4);
  assert.equal(await placeOf('体重降到 65 kg'), before);

  // The new decomposition edge: its popover deletes it.
  const edge = page.locator('.react-flow__edge[data-id$="->' + (await goalCard(page, '给妈妈过农历生日').getAttribute('data-id')) + '"]');
  await edge.locator('.gmf-edge__label').click();
  const popover = page.getByRole('dialog', { name: '删除连线' });
  await popover.getByText('删除这条连线？').waitFor();
  await popover.getByRole('button', { name: '删除' }).click();
  await page.locator('#dash-toast-host').getByText('✓ 连线已删除').waitFor();
  await page.waitForFunction(() => [...document.querySelectorAll('.react-flow__edge')].filter((edge) => edge.textContent === '拆解').length === 3);
  assert.equal(await placeOf('体重降到 65 kg'), before);
});

/** The middle of the first edge from a card whose middle lies well inside the canvas, in window pixels. */
function visibleEdgeMiddle(page, sourceId) {
  return page.evaluate((source) => {
    const canvas = document.querySelector('.gmf-canvas').getBoundingClientRect();
    for (const edge of document.querySelectorAll(`.react-flow__edge[data-id^="e:${source}->"]`)) {
      const path = edge.querySelector('.gmf-edge__hit');
      const middle = path.getPointAtLength(path.getTotalLength() / 2).matrixTransform(path.getScreenCTM());
      const inside = middle.x > canvas.left + 150 && middle.x < canvas.right - 150 && middle.y > canvas.top + 60 && middle.y < canvas.bottom - 60;
      if (inside) return { x: middle.x, y: middle.y };
    }
    return null;
  }, sourceId);
}

/** Drags from the selected card's right handle and lets go at a point. */
async function dragConnection(page, card, to) {
  const from = await card.locator('.react-flow__handle.source[data-handleid="r"]').boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.mouse.up();
}

test('goal map: a connection dropped where a lifted edge covers the card still lands; a cycle shows the service refusal', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  const root = goalCard(page, '今年更健康');
  const birthday = goalCard(page, '给妈妈过农历生日');

  // Move the birthday card so that the middle of one of the root's edges crosses its centre.
  const crossing = await visibleEdgeMiddle(page, await root.getAttribute('data-id'));
  assert.ok(crossing, 'an edge of the root in view');
  const box = await birthday.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(crossing.x, crossing.y, { steps: 8 });
  await page.mouse.up();

  // Selected, the root's edges are lifted above the cards: the drop point shows the edge, not the card.
  await root.click();
  const topmost = await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest('.react-flow__node, .react-flow__edge')?.getAttribute('class'), crossing);
  assert.match(String(topmost), /react-flow__edge/);
  await dragConnection(page, root, crossing);
  const parentChange = `/goals/${await birthday.getAttribute('data-id')}/parent`;
  await until(async () => (await requestLog(env)).some((r) => r.method === 'PATCH' && r.path.endsWith(parentChange)), 'the parent change');
  await page.waitForFunction(() => [...document.querySelectorAll('.react-flow__edge')].filter((edge) => edge.textContent === '拆解').length === 4);

  // The new sub-goal connected back to its parent: the service refuses the cycle and says so.
  // (Its centre lies under the root's lifted edge, so the click is sent to the card itself.)
  await birthday.dispatchEvent('click');
  const target = await root.boundingBox();
  await dragConnection(page, birthday, { x: target.x + target.width / 2, y: target.y + target.height / 2 });
  await page.locator('#dash-toast-host').getByText('✕ 不能挂到自己的子目标下面，这会形成循环').waitFor();
  assert.equal(await page.locator('.react-flow__edge').filter({ hasText: '拆解' }).count(), 4);
});

test('goal map: every control stands clear of the others and can be clicked, wide and narrow', async ({ page, env }) => {
  const controls = ['导图', '列表', '显示已完成', '新建目标', '放大', '缩小', '适应视图', '自动布局'];
  for (const [width, height] of [[1280, 800], [375, 740]]) {
    await page.setViewportSize({ width, height });
    await openSignedIn(page, env, '/goal-map');
    await laidOutPositions(page, 5);
    for (const name of controls) {
      const control = page.getByRole('button', { name, exact: true });
      const box = await control.boundingBox();
      assert.ok(box && box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height, `${name} on screen at ${width}`);
      const hit = await control.evaluate((element, at) => element.contains(document.elementFromPoint(at.x, at.y)), {
        x: box.x + box.width / 2,
        y: box.y + box.height / 2,
      });
      assert.ok(hit, `${name} is covered by something else at ${width}`);
    }
    // 适应视图 brings a zoomed-out map back; wait until the zoom's animation has settled first.
    const fitted = await viewTransform(page);
    await page.getByRole('button', { name: '缩小', exact: true }).click();
    const zoomedOut = await settled(page, fitted);
    await page.getByRole('button', { name: '适应视图', exact: true }).click();
    await page.waitForFunction((before) => document.querySelector('.react-flow__viewport').style.transform !== before, zoomedOut);
  }
});

test('goal map: zoomed out until a card is a few pixels wide, goal cards leave out their shadow, and draw it again zoomed in', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  const root = goalCard(page, '今年更健康').locator('.gmf-goal');
  const shadow = () => root.evaluate((card) => getComputedStyle(card).boxShadow);
  assert.notEqual(await shadow(), 'none');
  // Zooms a step at a time until done, or until the button is disabled at the end of the zoom's range.
  const zoomUntil = async (name, done) => {
    const button = page.getByRole('button', { name, exact: true });
    while (!(await done()) && (await button.isEnabled())) {
      const before = await viewTransform(page);
      await button.click();
      await settled(page, before);
    }
  };
  await zoomUntil('缩小', async () => (await shadow()) === 'none');
  assert.equal(await shadow(), 'none', 'no shadow zoomed out');
  const { width } = await root.boundingBox();
  assert.ok(width < 100, `the shadow left out only far out, not with the card ${width} px wide`);
  await zoomUntil('放大', async () => (await shadow()) !== 'none');
  assert.notEqual(await shadow(), 'none', 'the shadow again zoomed in');
});

test('goal map: loading is not an empty account', async ({ page, env }) => {
  const insight = page.locator('.page-header__insight');
  await injectFault(env, { method: 'GET', path: '/goals', delay_ms: 1500 });
  await openSignedIn(page, env, '/goal-map');
  await page.locator('.gmf-overlay').getByText('正在加载目标…').waitFor();
  assert.equal(await insight.textContent(), '正在加载目标…');
  await laidOutPositions(page, 5);
  assert.match(await insight.textContent(), /^5 个目标中/);
});

test('goal map: a plan created from a goal menu appears beside it and no other card moves', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  const places = () =>
    page.evaluate(() => Object.fromEntries([...document.querySelectorAll('.react-flow__node')].map((node) => [node.dataset.id, node.style.transform])));
  const before = await places();
  const edges = await page.locator('.react-flow__edge').count();

  await goalCard(page, '给妈妈过农历生日').click({ button: 'right' });
  await page.getByRole('menuitem', { name: '创建计划' }).click();
  await page.getByLabel('内容').fill('订生日蛋糕');
  await page.getByRole('button', { name: '创建' }).click();
  await page.locator('.react-flow__node-plan').filter({ hasText: '订生日蛋糕' }).waitFor();
  await page.waitForFunction((count) => document.querySelectorAll('.react-flow__edge').length === count + 1, edges);

  const after = await places();
  const moved = Object.keys(before).filter((id) => after[id] !== before[id]);
  assert.deepEqual(moved, []);
  assert.equal(Object.keys(after).length, Object.keys(before).length + 1);
});

test('goal map: on first view the first row of cards is fully on screen and the legend covers no card', async ({ page, env }) => {
  for (const [width, height] of [[1280, 800], [375, 740], [320, 640]]) {
    await page.setViewportSize({ width, height });
    await openSignedIn(page, env, '/goal-map');
    await laidOutPositions(page, 5);
    const view = await page.evaluate(() => {
      const box = (element) => element.getBoundingClientRect();
      const canvas = box(document.querySelector('.gmf-canvas'));
      const legend = box(document.querySelector('.gmf-legend'));
      const cards = [...document.querySelectorAll('.react-flow__node')].map((node) => ({
        text: node.textContent,
        goal: node.matches('.react-flow__node-goal'),
        at: box(node),
      }));
      // The first row of goal cards: the roots of the top row of trees (wishes stand above them).
      const top = Math.min(...cards.filter((card) => card.goal).map((card) => card.at.top));
      const firstRow = cards.filter((card) => card.goal && Math.abs(card.at.top - top) < 2);
      const inside = (r) => r.left >= canvas.left && r.right <= canvas.right && r.top >= canvas.top && r.bottom <= canvas.bottom;
      const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      return {
        rowCount: firstRow.length,
        cutOff: firstRow.filter((card) => !inside(card.at)).map((card) => card.text),
        underLegend: cards.filter((card) => overlaps(card.at, legend)).map((card) => card.text),
      };
    });
    assert.ok(view.rowCount > 0, `a first row at ${width}`);
    assert.deepEqual(view.cutOff, [], `cards of the first row cut off at ${width}`);
    assert.deepEqual(view.underLegend, [], `cards under the legend at ${width}`);
  }
});

/** Adds `roots` rollup root goals with `subgoals` sub-goals each to the signed-in page's account. */
async function growMap(page, env, roots, subgoals) {
  const token = await page.evaluate((key) => localStorage.getItem(key), TOKEN_KEY);
  const addGoal = async (title, parent) => {
    const answer = await fetch(`${env.service.api}/goals`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify({ title, note: null, goal_type: 'rollup', color: null, parent_id: parent }),
    });
    assert.ok(answer.ok, `POST /goals: ${answer.status}`);
    return (await answer.json()).id;
  };
  for (let root = 1; root <= roots; root += 1) {
    const id = await addGoal(`根目标 ${root}`, null);
    await Promise.all(Array.from({ length: subgoals }, (_, sub) => addGoal(`子目标 ${root}-${sub + 1}`, id)));
  }
  const answer = await fetch(`${env.service.api}/goals`, { headers: { Authorization: `Bearer ${token}` } });
  return (await answer.json()).items;
}

/**
 * Waits until the view and every card have stood still for a few frames, and the view
 * differs from `from` when one is given: a zoom animates, and a placement moves cards
 * and then brings them into view.
 */
const settled = (page, from = null) =>
  page.evaluate(
    (from) =>
      new Promise((resolve) => {
        const picture = () =>
          [document.querySelector('.react-flow__viewport').style.transform]
            .concat([...document.querySelectorAll('.react-flow__node')].map((node) => `${node.dataset.id} ${node.style.transform}`))
            .join('|');
        let last = null;
        let still = 0;
        const tick = () => {
          const now = picture();
          const moved = from === null || now.split('|')[0] !== from;
          still = moved && now === last ? still + 1 : 0;
          last = now;
          if (still >= 3) resolve(now.split('|')[0]);
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    from,
  );
const viewTransform = (page) => page.locator('.react-flow__viewport').evaluate((element) => element.style.transform);

/** The cards the canvas's edge cuts (partly in view), by text, and how many stand whole in view. */
const cutByCanvas = (page) =>
  page.evaluate(() => {
    const canvas = document.querySelector('.gmf-canvas').getBoundingClientRect();
    const view = { whole: 0, cut: [] };
    for (const node of document.querySelectorAll('.react-flow__node')) {
      const card = node.getBoundingClientRect();
      const shows = card.left < canvas.right && card.right > canvas.left && card.top < canvas.bottom && card.bottom > canvas.top;
      if (!shows) continue;
      const inside =
        card.left >= canvas.left - 0.5 && card.right <= canvas.right + 0.5 && card.top >= canvas.top - 0.5 && card.bottom <= canvas.bottom + 0.5;
      if (inside) view.whole += 1;
      else view.cut.push(node.textContent);
    }
    return view;
  });

/** The first view of the map, and the view "适应视图" moves to, leave no card cut by the canvas's edge. */
async function assertNoCardCut(page, env, size, cards) {
  await page.setViewportSize(size);
  await page.goto(`${env.site}/goal-map`);
  await page.waitForFunction(() => !document.querySelector('.gmf-overlay') && document.querySelector('.react-flow__node-goal'));
  await settled(page);
  const where = `${cards} goals at ${size.width}x${size.height}`;
  const first = await cutByCanvas(page);
  assert.deepEqual(first.cut, [], `cards cut in the first view, ${where}`);
  assert.ok(first.whole > 0, `a whole card in the first view, ${where}`);
  await page.getByRole('button', { name: '适应视图' }).click();
  await settled(page);
  await until(async () => !(await page.locator('.react-flow__node .gmf-card[aria-hidden]').count()), 'every card in view drawn');
  const fitted = await cutByCanvas(page);
  assert.deepEqual(fitted.cut, [], `cards cut after 适应视图, ${where}`);
  assert.ok(fitted.whole > 0, `a whole card after 适应视图, ${where}`);
}

test('goal map: the first view and 适应视图 cut no card at the canvas edge, the demo map and 105 goals, wide and narrow', async ({ page, env }) => {
  const sizes = [{ width: 1280, height: 800 }, { width: 375, height: 740 }];
  await openSignedIn(page, env, '/');
  for (const size of sizes) await assertNoCardCut(page, env, size, 5);
  const goals = await growMap(page, env, 20, 4);
  assert.equal(goals.length, 105);
  for (const size of sizes) await assertNoCardCut(page, env, size, 105);
});

test('goal map: a large map draws the cards in view; an edge to a card not drawn yet already ends where that card stands', async ({ page, env }) => {
  await openSignedIn(page, env, '/');
  const goals = await growMap(page, env, 7, 8);
  await page.goto(`${env.site}/goal-map`);
  await page.waitForFunction(() => !document.querySelector('.gmf-overlay') && document.querySelector('.react-flow__node'));
  const picture = () =>
    page.evaluate(() => ({
      cards: [...document.querySelectorAll('.react-flow__node')].map((card) => card.dataset.id),
      edges: Object.fromEntries(
        [...document.querySelectorAll('.react-flow__edge')].map((edge) => [edge.dataset.id, edge.querySelector('.gmf-edge__line').getAttribute('d')]),
      ),
    }));
  const halfDrawnEdges = ({ cards, edges }) =>
    Object.keys(edges).filter((id) => {
      const [source, target] = id.slice('e:'.length).split('->');
      return cards.includes(source) !== cards.includes(target);
    });
  let first = await picture();
  assert.ok(first.cards.length < 68, `${first.cards.length} cards drawn of more than 68`);
  // Zooming out step by step shows more of the map, until an edge runs from a card in view to one never drawn.
  const zoomOut = page.getByRole('button', { name: '缩小' });
  for (let step = 0; step < 10 && !halfDrawnEdges(first).length && (await zoomOut.isEnabled()); step += 1) {
    const before = await viewTransform(page);
    await zoomOut.click();
    await settled(page, before);
    first = await picture();
  }
  const halfDrawn = halfDrawnEdges(first);
  assert.ok(halfDrawn.length > 0, 'an edge from a card in view to one out of it');

  // "适应视图" brings every card into view: the cards come, and the edges stay as they were drawn.
  await page.getByRole('button', { name: '适应视图' }).click();
  await page.waitForFunction(
    (ids) => ids.every((id) => id.slice('e:'.length).split('->').every((end) => document.querySelector(`.react-flow__node[data-id="${end}"]`))),
    halfDrawn,
  );
  // Every edge between two cards drawn is drawn too, also where a card came in a later frame.
  const subEdges = goals.filter((goal) => goal.parent_id !== null).map((goal) => `e:${goal.parent_id}->${goal.id}`);
  const edgesMissing = () =>
    page.evaluate(
      (ids) =>
        ids.filter((id) => {
          const drawn = (end) => document.querySelector(`.react-flow__node[data-id="${end}"] .gmf-card:not([aria-hidden])`);
          return id.slice('e:'.length).split('->').every(drawn) && !document.querySelector(`.react-flow__edge[data-id="${CSS.escape(id)}"]`);
        }),
      subEdges,
    );
  await until(async () => !(await page.locator('.react-flow__node .gmf-card[aria-hidden]').count()), 'every card drawn in full');
  await until(async () => (await edgesMissing()).length === 0, 'every edge between two drawn cards drawn');
  const fitted = await picture();
  assert.ok(fitted.cards.length > 68);
  const numbers = (path) => path.match(/-?\d+(\.\d+)?/g).map(Number);
  for (const id of halfDrawn) {
    const [before, after] = [numbers(first.edges[id]), numbers(fitted.edges[id])];
    assert.equal(after.length, before.length, id);
    assert.ok(
      before.every((value, at) => Math.abs(value - after[at]) <= 0.5),
      `${id} moved: ${first.edges[id]} -> ${fitted.edges[id]}`,
    );
  }
});

/** A REST call of the signed-in page, with its token. */
async function pageCall(page, env, method, route, body) {
  const token = await page.evaluate((key) => localStorage.getItem(key), TOKEN_KEY);
  const answer = await fetch(`${env.service.api}${route}`, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  assert.ok(answer.ok, `${method} ${route}: ${answer.status}`);
  return answer.status === 204 ? null : answer.json();
}

/** The cards' boxes in window pixels, by card id. */
const cardBoxes = (page) =>
  page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll('.react-flow__node')].map((node) => {
        const { left, top, right, bottom } = node.getBoundingClientRect();
        return [node.dataset.id, { left, top, right, bottom, text: node.textContent }];
      }),
    ),
  );

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

test('goal map: opened again, the last map is drawn at once while the goals are asked again; then only what changed changes', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  const before = await cardBoxes(page);
  const renamed = await goalCard(page, '体重降到 65 kg').getAttribute('data-id');

  await page.getByRole('link', { name: '执行总览' }).first().click();
  await page.locator('.gmf-canvas').waitFor({ state: 'detached' });
  const goal = await pageCall(page, env, 'GET', `/goals/${renamed}`);
  const { note, goal_type, color, parent_id, unit, target_value, direction } = goal;
  await pageCall(page, env, 'PATCH', `/goals/${renamed}`, { title: '体重降到 63 kg', note, goal_type, color, parent_id, unit, target_value, direction });
  // Every goal's detail is held until the map has been seen.
  const held = [];
  let holding = true;
  await page.route(`${env.service.api}/goals/*`, (route) => (holding ? held.push(route) : route.continue()));
  await page.getByRole('link', { name: '目标地图' }).first().click();
  await until(() => held.length > 0, 'a goal detail asked again');
  await laidOutPositions(page, 5);
  assert.equal(await page.getByText('正在加载目标…').count(), 0);
  assert.deepEqual(await cardBoxes(page), before, 'the last map, as it stood');

  holding = false;
  for (const route of held) await route.continue();
  await goalCard(page, '体重降到 63 kg').waitFor();
  await laidOutPositions(page, 5);
  const after = await cardBoxes(page);
  for (const [id, box] of Object.entries(before)) {
    assert.deepEqual({ ...after[id], text: undefined }, { ...box, text: undefined }, `card ${id} stays where it stood`);
    if (id !== renamed) assert.equal(after[id].text, box.text);
  }
});

test('goal map: a goal moved under another parent is laid out again when the map is opened again', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  // Two sub-goals of the same root stand side by side in one column; one moves under the other.
  const child = await goalCard(page, '体重降到 65 kg').getAttribute('data-id');
  const parent = await goalCard(page, '跑完一次半程马拉松').getAttribute('data-id');
  await pageCall(page, env, 'PATCH', `/goals/${child}/parent`, { parent_id: Number(parent) });

  await page.getByRole('link', { name: '执行总览' }).first().click();
  await page.locator('.gmf-canvas').waitFor({ state: 'detached' });
  await page.getByRole('link', { name: '目标地图' }).first().click();
  await page.locator(`.react-flow__edge[data-id="e:${parent}->${child}"]`).waitFor({ state: 'attached' });
  await laidOutPositions(page, 5);
  // Laid out left to right: the moved goal now stands right of its new parent.
  const boxes = await cardBoxes(page);
  assert.ok(boxes[child].left > boxes[parent].right, `${JSON.stringify(boxes[child])} right of ${JSON.stringify(boxes[parent])}`);
});

test('goal map: a goal whose links fail to load is said to be unknown, not drawn as unlinked; 重试 brings them', async ({ page, env }) => {
  const insight = page.locator('.page-header__insight');
  await injectFault(env, { method: 'GET', path: '/goals/1', status: 503, count: 100, body: { detail: '目标服务暂时不可用' } });
  await openSignedIn(page, env, '/goal-map');
  const notice = page.getByRole('alert').filter({ hasText: '1 个目标的关联没能加载' });
  await notice.waitFor();
  await laidOutPositions(page, 5);
  assert.doesNotMatch(await insight.textContent(), /、3 个有执行在喂/);
  await goalCard(page, '今年更健康').getByText('关联未加载').waitFor();

  // The page asks for that goal once more by itself; it fails again, and the notice stays.
  const detailAsks = async () => (await requestLog(env)).filter((r) => r.method === 'GET' && r.path === '/api/v1/goals/1').length;
  await until(async () => (await detailAsks()) >= 2, 'the goal asked for again');
  await notice.waitFor();
  await fetch(`${env.service.origin}/__test/faults`, { method: 'DELETE' });
  await notice.getByRole('button', { name: '重试' }).click();
  await page.waitForFunction(() => document.querySelector('.page-header__insight')?.textContent.includes('、4 个有执行在喂'));
  await notice.waitFor({ state: 'detached' });
  await page.locator('.react-flow__edge[data-id^="e:1->"]').first().waitFor({ state: 'attached' });
  // The card drops its mark when it is drawn again with the links, which may come a frame after the edges.
  await goalCard(page, '今年更健康').getByText('关联未加载').waitFor({ state: 'detached' });
});

test('goal map: a plan created from a goal menu lands on no other card and in view, wide and narrow', async ({ page, env }) => {
  for (const [width, height, title] of [[1280, 800, '今年更健康'], [375, 740, '今年更健康']]) {
    await page.setViewportSize({ width, height });
    await openSignedIn(page, env, '/goal-map');
    await laidOutPositions(page, 5);
    await goalCard(page, title).click({ button: 'right' });
    // A menu on wide screens, a sheet of buttons on narrow ones.
    await page.locator('.node-menu, .node-menu-sheet').getByRole(width > 768 ? 'menuitem' : 'button', { name: '创建计划' }).click();
    const name = `新计划 ${width}`;
    await page.getByLabel('内容').fill(name);
    await page.getByRole('button', { name: '创建' }).click();
    const card = page.locator('.react-flow__node-plan').filter({ hasText: name });
    await card.waitFor();
    await settled(page);
    const boxes = await cardBoxes(page);
    const id = await card.getAttribute('data-id');
    const onTop = Object.entries(boxes).filter(([other, box]) => other !== id && overlap(box, boxes[id]));
    assert.deepEqual(onTop.map(([, box]) => box.text), [], `cards under the new plan at ${width}`);
    // Its edge runs under no card, or the plan would read as that card's.
    const crossed = await page.evaluate((planId) => {
      const edge = [...document.querySelectorAll('.react-flow__edge')].find((element) => element.dataset.id.endsWith(`->${planId}`));
      const path = edge.querySelector('.gmf-edge__line');
      const ends = edge.dataset.id.slice(2).split('->');
      const cards = [...document.querySelectorAll('.react-flow__node')].filter((node) => !ends.includes(node.dataset.id));
      const length = path.getTotalLength();
      const under = new Set();
      for (let at = 0; at <= length; at += 4) {
        const point = path.getPointAtLength(at).matrixTransform(path.getScreenCTM());
        for (const card of cards) {
          const box = card.getBoundingClientRect();
          if (point.x > box.left && point.x < box.right && point.y > box.top && point.y < box.bottom) under.add(card.textContent);
        }
      }
      return [...under];
    }, id);
    assert.deepEqual(crossed, [], `cards the new plan's edge runs under at ${width}`);
    const canvas = await page.locator('.gmf-canvas').boundingBox();
    const mine = boxes[id];
    assert.ok(
      mine.left >= canvas.x && mine.right <= canvas.x + canvas.width && mine.top >= canvas.y && mine.bottom <= canvas.y + canvas.height,
      `the new plan in view at ${width}: ${JSON.stringify(mine)} in ${JSON.stringify(canvas)}`,
    );
  }
});

test('goal map: a root goal connected under a goal that stands right of it moves beside it, the edge running forward', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  // The birthday root stands in the first column, the weight goal in the second: the new edge would run back.
  const parent = goalCard(page, '体重降到 65 kg');
  const child = goalCard(page, '给妈妈过农历生日');
  const [parentId, childId] = [await parent.getAttribute('data-id'), await child.getAttribute('data-id')];
  const before = await cardBoxes(page);
  assert.ok(before[childId].left < before[parentId].right, 'the child stands left of its new parent');
  await parent.click();
  const target = await child.boundingBox();
  await dragConnection(page, parent, { x: target.x + target.width / 2, y: target.y + target.height / 2 });
  await page.locator(`.react-flow__edge[data-id="e:${parentId}->${childId}"]`).waitFor({ state: 'attached' });
  await settled(page);
  const boxes = await cardBoxes(page);
  assert.ok(boxes[childId].left > boxes[parentId].right, `${JSON.stringify(boxes[childId])} right of ${JSON.stringify(boxes[parentId])}`);
  const onTop = Object.entries(boxes).filter(([other, box]) => other !== childId && overlap(box, boxes[childId]));
  assert.deepEqual(onTop.map(([, box]) => box.text), []);
});

/** What has focus: the card's id on the map, the line's place and goal title in the list; null for anything else. */
const focusedCard = () => {
  const focused = document.activeElement;
  return focused?.classList.contains('react-flow__node') ? focused.dataset.id : null;
};
const focusedLine = () => {
  const focused = document.activeElement;
  const line = focused?.parentElement;
  if (!line?.classList.contains('goal-list__line')) return null;
  const title = focused.querySelector('.goal-row__title')?.textContent.replace(/^└ /, '') ?? null;
  return { index: Number(line.dataset.index), title };
};

/** Presses a key and waits until focus has moved; gives what `identify` (run in the page) tells of what has it now. */
async function pressAndFollow(page, key, identify) {
  const before = JSON.stringify(await page.evaluate(identify));
  await page.keyboard.press(key);
  const moved = await page.waitForFunction(`(() => {
    const now = (${identify})() ?? null;
    return JSON.stringify(now) !== ${JSON.stringify(before)} ? { now } : false;
  })()`);
  return (await moved.jsonValue()).now;
}

/** The goals and plans of the walk from where focus is, key by key, until focus leaves them. */
async function walk(page, key, identify) {
  const seen = [];
  for (let now = await pressAndFollow(page, key, identify); now !== null; now = await pressAndFollow(page, key, identify)) seen.push(now);
  return seen;
}

test('goal map: with 300 goals Tab and Shift+Tab reach every card, though only the cards in view are drawn', async ({ page, env }) => {
  await openSignedIn(page, env, '/');
  const goalIds = (await growMap(page, env, 30, 9)).map((goal) => String(goal.id));
  assert.ok(goalIds.length >= 300);
  await page.goto(`${env.site}/goal-map`);
  await page.waitForFunction(() => !document.querySelector('.gmf-overlay') && document.querySelector('.react-flow__node-goal'));
  const drawn = await page.locator('.react-flow__node').count();
  assert.ok(drawn < goalIds.length, `${drawn} cards drawn`);
  const start = page.locator('.react-flow__node-goal').last();
  await start.focus();
  const backwards = [await start.getAttribute('data-id'), ...(await walk(page, 'Shift+Tab', focusedCard))];
  assert.ok(backwards.length > 1);
  // Out of the first card; Tab comes back to it and walks the whole map.
  const forwards = await walk(page, 'Tab', focusedCard);
  assert.equal(new Set(forwards).size, forwards.length, 'no card twice');
  assert.deepEqual(goalIds.filter((id) => !forwards.includes(id)), [], 'goals Tab never reached');
  assert.deepEqual(backwards.slice(-1), forwards.slice(0, 1), 'Shift+Tab walks back to the first card');
  assert.ok(forwards.length > drawn);
});

test('goal list: with 300 goals Tab walks every line and Shift+Tab walks back, though only the lines in view are drawn', async ({ page, env }) => {
  await openSignedIn(page, env, '/');
  const goals = await growMap(page, env, 30, 9);
  await page.goto(`${env.site}/goal-map`);
  // The map is drawn once every goal's links are in: the list's lines stand still from then on.
  await page.waitForFunction(() => !document.querySelector('.gmf-overlay') && document.querySelector('.react-flow__node-goal'));
  await page.getByRole('button', { name: '列表' }).click();
  const head = page.locator('.goal-list__head').first();
  await head.focus();
  const drawn = await page.locator('.goal-list__line').count();
  const forwards = await walk(page, 'Tab', focusedLine);
  assert.deepEqual(
    forwards.map((line) => line.index),
    forwards.map((_, at) => at + 1),
    'every line once, in order',
  );
  assert.ok(forwards.length > drawn, `${forwards.length} lines walked, ${drawn} drawn`);
  const titles = new Set(forwards.map((line) => line.title));
  const active = goals.filter((goal) => goal.status === 'active').map((goal) => goal.title);
  assert.ok(active.length >= 300);
  assert.deepEqual(active.filter((title) => !titles.has(title)), [], 'active goals Tab never reached');
  // Back from the last line past the lines drawn at the end.
  await page.locator(`.goal-list__line[data-index="${forwards.at(-1).index}"] > [tabindex]`).focus();
  const back = [];
  for (let step = 0; step < drawn + 5; step += 1) back.push((await pressAndFollow(page, 'Shift+Tab', focusedLine)).index);
  assert.deepEqual(back, back.map((_, at) => forwards.at(-1).index - at - 1));
});

test('goal map: a goal deleted elsewhere goes from the stale map once the service refuses 目标拆分 on it', async ({ page, env }) => {
  await openSignedIn(page, env, '/goal-map');
  await laidOutPositions(page, 5);
  const birthday = goalCard(page, '给妈妈过农历生日');
  const id = await birthday.getAttribute('data-id');
  // Another tab (or the phone) deletes the goal; this map still draws it.
  const token = await page.evaluate((key) => localStorage.getItem(key), TOKEN_KEY);
  const answer = await fetch(`${env.service.api}/goals/${id}`, { method: 'DELETE', headers: { Authorization: `Bearer ${token}` } });
  assert.ok(answer.ok, `DELETE /goals/${id}: ${answer.status}`);

  await birthday.click({ button: 'right' });
  await page.getByRole('menuitem', { name: '目标拆分' }).click();
  await page.getByLabel('名称').fill('订蛋糕');
  await page.getByRole('button', { name: '创建' }).click();
  await page.locator('#dash-toast-host').getByText('✕ 上层目标不存在').waitFor();
  await birthday.waitFor({ state: 'detached' });
});

test('goal map: a goal created from the header is brought into view, wide and narrow', async ({ page, env }) => {
  for (const [width, height] of [[1280, 800], [375, 740]]) {
    await page.setViewportSize({ width, height });
    await openSignedIn(page, env, '/goal-map');
    await laidOutPositions(page, 5);
    const count = await page.locator('.react-flow__node-goal').count();
    await page.getByRole('button', { name: '新建目标', exact: true }).click();
    const name = `新目标 ${width}`;
    await page.getByLabel('名称').fill(name);
    await page.getByRole('button', { name: '创建' }).click();
    await page.getByRole('dialog', { name: '新建目标' }).waitFor({ state: 'detached' });
    await laidOutPositions(page, count + 1);
    const card = goalCard(page, name);
    await page.waitForFunction(
      ([title]) => {
        const canvas = document.querySelector('.gmf-canvas').getBoundingClientRect();
        const node = [...document.querySelectorAll('.react-flow__node-goal')].find((element) => element.textContent.includes(title));
        const at = node?.getBoundingClientRect();
        return !!at && at.left >= canvas.left && at.right <= canvas.right && at.top >= canvas.top && at.bottom <= canvas.bottom;
      },
      [name],
    );
    assert.equal(await card.count(), 1);
  }
});
