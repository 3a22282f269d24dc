import assert from 'node:assert/strict';
import { test } from './lib.mjs';
import { drawnCharts, injectFault, laidOutPositions, openSignedIn, until } from './signedIn.mjs';

/**
 * Every page that loads from the service: a load that fails shows the service's
 * message with 重试 in place of the content, and 重试 loads again and brings the
 * content back. `load` starts a load of the page's own (one the frame around it
 * does not share), `shown` waits for the page's content.
 */
const PAGES = [
  {
    page: 'analytics',
    route: '/analytics',
    fault: { method: 'GET', path: '/stats', status: 503, body: { detail: '统计服务暂时不可用' } },
    load: (page) => page.getByRole('button', { name: '日', exact: true }).click(),
    shown: (page) => until(async () => (await drawnCharts(page)) >= 8, 'the charts drawn'),
  },
  {
    page: 'emotion',
    route: '/emotion',
    fault: { method: 'GET', path: '/notes', status: 500, body: { detail: '笔记服务暂时不可用' } },
    load: (page) => page.getByRole('button', { name: '60天' }).click(),
    shown: (page) => until(async () => (await drawnCharts(page)) === 4, 'the charts drawn'),
  },
  {
    page: 'goal map',
    route: '/goal-map',
    fault: { method: 'GET', path: '/goals', status: 503, body: { detail: '目标服务暂时不可用' } },
    load: (page) => page.reload(),
    shown: (page) => laidOutPositions(page, 5),
  },
  {
    page: 'today',
    route: '/',
    fault: { method: 'GET', path: '/today', status: 503, body: { detail: '服务暂时不可用' } },
    load: (page) => page.reload(),
    shown: (page) => page.getByRole('region', { name: '今日习惯' }).waitFor(),
  },
];

for (const { page: name, route, fault, load, shown } of PAGES) {
  test(`${name}: a failed load shows the service's message with 重试, and 重试 brings the content back`, async ({ page, env }) => {
    await openSignedIn(page, env, route);
    await shown(page);
    await injectFault(env, fault);
    await load(page);
    const failure = page.locator('.async-state--error');
    await failure.getByText(fault.body.detail).waitFor();
    await failure.getByRole('button', { name: '重试' }).click();
    await shown(page);
    assert.equal(await failure.count(), 0);
  });
}
