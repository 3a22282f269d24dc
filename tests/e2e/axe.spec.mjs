// axe-core over every page, at a desktop and a phone width, in every theme:
// no serious or critical finding, and none of the moderate ones about the
// page's structure (landmarks, heading order, roles, table headers). Pages with the top bar switch themes through
// its theme dots (as a user does, no reload); the others are reopened with the
// theme stored.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { DEMO, ROOT, test } from './lib.mjs';
import { TOKEN_KEY, accessToken } from './signedIn.mjs';

const AXE = createRequire(path.join(ROOT, 'web/package.json')).resolve('axe-core/axe.min.js');
const THEME_KEY = 'novaquill.dash.theme';
const FIT_VIEW = '适应视图';
const LIST_VIEW = '列表';
const THEMES = ['modern-blue', 'warm-earth', 'creative-pink', 'deep-sea', 'forest-green', 'muted-slate'];
const WIDTHS = [
  { width: 1280, height: 800 },
  { width: 375, height: 740 },
];

/**
 * Rules axe leaves off by default that are run too: a control whose name hides the text it
 * shows (a date button named only "计划日" while it shows the day) misleads speech input.
 */
const EXTRA_RULES = { 'label-content-name-mismatch': { enabled: true } };

/** Moderate findings that fail the test too: they break how assistive technology walks the page. */
const STRUCTURE_RULES = new Set(['landmark-one-main', 'region', 'heading-order', 'aria-allowed-role', 'empty-table-header']);

/**
 * [route, account, button]: a null account opens the page signed out; a button's
 * name is pressed after the page opens, and the dialog it opens is checked with the page
 * ("适应视图" opens none: the goal map's cards it brings into view are; "列表" shows the
 * goals as a list, checked with every section unfolded).
 */
const PAGES = [
  ['/login', null],
  ['/focus-card', DEMO.user],
  ['/', DEMO.user],
  ['/analytics', DEMO.user],
  ['/emotion', DEMO.user],
  ['/goal-map', DEMO.user],
  ['/goal-map', DEMO.user, FIT_VIEW],
  ['/goal-map', DEMO.user, LIST_VIEW],
  ['/routes', DEMO.user],
  ['/account', DEMO.user],
  ...['wish', 'goal', 'habit', 'plan', 'note', 'countdown', 'category'].map((tab) => [`/profile?tab=${tab}`, DEMO.user]),
  ['/profile?tab=goal', DEMO.user, '新建目标'],
  ['/profile?tab=plan', DEMO.user, '新建计划'],
  ['/profile?tab=countdown', DEMO.user, '新建倒计时'],
  ['/admin', DEMO.admin],
];

async function open(page, env, [route, token, button], theme) {
  await page.goto(`${env.site}/login`);
  await page.evaluate(
    ([themeKey, themeId, tokenKey, value]) => {
      localStorage.setItem(themeKey, themeId);
      if (value) localStorage.setItem(tokenKey, value);
      else localStorage.removeItem(tokenKey);
    },
    [THEME_KEY, theme, TOKEN_KEY, token],
  );
  await page.goto(`${env.site}${route}`);
  await settled(page);
  if (button) {
    await page.getByRole('button', { name: button, exact: true }).click();
    if (button === FIT_VIEW) await page.waitForFunction(() => !document.querySelector('.react-flow__node .gmf-card[aria-hidden]'));
    else if (button === LIST_VIEW) await unfoldSections(page);
    else await page.getByRole('dialog').waitFor();
    await settled(page);
  }
}

/** Unfolds every folded section of the goal list, one at a time (unfolding one moves the others). */
async function unfoldSections(page) {
  const folded = page.locator('.goal-list__head[aria-expanded="false"]');
  await page.locator('.goal-list__head').first().waitFor();
  while ((await folded.count()) > 0) {
    const before = await folded.count();
    await folded.first().click();
    await page.waitForFunction((n) => document.querySelectorAll('.goal-list__head[aria-expanded="false"]').length < n, before);
  }
}

/** Waits until the page's requests are answered and nothing says it is still loading. */
async function settled(page) {
  await page.waitForLoadState('networkidle');
  await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]') && !/加载中/.test(document.body.innerText));
}

/** Colours read mid-transition are neither theme's: wait until every running transition ends. */
function transitionsDone(page) {
  return page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a instanceof CSSTransition).map((a) => a.finished.catch(() => {}))));
}

/** Serious and critical findings and structural ones, one line each; `rules` limits the run to those rules. */
async function findings(page, where, rules) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  const { violations } = await page.evaluate(
    ([only, extra]) => window.axe.run(document, { resultTypes: ['violations'], ...(only ? { runOnly: only } : { rules: extra }) }),
    [rules ?? null, EXTRA_RULES],
  );
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical' || STRUCTURE_RULES.has(v.id))
    .map((v) => `${where}: ${v.id} ×${v.nodes.length}: ${v.nodes.slice(0, 4).map((n) => `${n.target.join(' ')} [${n.any[0]?.message ?? n.failureSummary}]`).join(' | ')}`);
}

/**
 * The goal list draws only the lines in view: its findings are gathered at every scroll
 * position of the content area, each once, once the lines cover what is in view.
 */
async function listFindings(page, where, rules) {
  const found = new Set();
  for (let step = 0; ; step += 1) {
    const end = await page.evaluate((n) => {
      const area = document.getElementById('app-content');
      area.scrollTop = n * area.clientHeight;
      return area.scrollTop + area.clientHeight >= area.scrollHeight - 1;
    }, step);
    await page.waitForFunction(() => {
      const area = document.getElementById('app-content').getBoundingClientRect();
      const list = document.querySelector('.goal-list').getBoundingClientRect();
      const lines = [...document.querySelectorAll('.goal-list__line')].map((line) => line.getBoundingClientRect()).sort((a, b) => a.top - b.top);
      let reach = Math.max(area.top, list.top);
      for (const line of lines) if (line.top <= reach + 1) reach = Math.max(reach, line.bottom);
      return reach >= Math.min(area.bottom, list.bottom) - 1;
    });
    for (const finding of await findings(page, where, rules)) found.add(finding);
    if (end) return [...found];
  }
}

for (const [route, account, button] of PAGES) {
  const name = button ? `${route} with ${button} ${button === FIT_VIEW || button === LIST_VIEW ? 'pressed' : 'open'}` : route;
  for (const viewport of WIDTHS) {
    test(`axe: no serious or structural finding on ${name} at ${viewport.width} px in every theme`, async ({ page, env }) => {
      await page.emulateMedia({ reducedMotion: 'reduce' });
      await page.setViewportSize(viewport);
      const opening = [route, account ? await accessToken(env, account) : null, button];
      await open(page, env, opening, THEMES[0]);
      const check = button === LIST_VIEW ? listFindings : findings;
      const found = await check(page, THEMES[0]);
      const dots = page.locator('.topbar .theme-dot');
      const switchable = (await dots.count()) === THEMES.length;
      for (const [i, theme] of THEMES.entries()) {
        if (i === 0) continue;
        // The dots are out of sight on a phone; a click event still reaches them.
        if (switchable) await dots.nth(i).dispatchEvent('click');
        else await open(page, env, opening, theme);
        assert.equal(await page.evaluate((key) => localStorage.getItem(key), THEME_KEY), theme);
        await transitionsDone(page);
        found.push(...(await check(page, theme, ['color-contrast'])));
      }
      assert.deepEqual(found, []);
    });
  }
}
