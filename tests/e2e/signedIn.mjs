// Signing in for the specs of pages behind the sign-in guard, and the stand-in's
// test hooks they share.
import { DEMO, STEP_TIMEOUT_MS } from './lib.mjs';

export const TOKEN_KEY = 'novaquill.dash.token';

/** Signs in through the sign-in form and waits for the frame's first page. */
export async function signIn(page, site, account) {
  await page.goto(`${site}/login`);
  await page.getByLabel('用户码 / 邮箱').fill(account.user_code);
  await page.getByLabel('密码').fill(account.password);
  await page.getByRole('button', { name: '登录' }).click();
  await page.waitForURL(`${site}/`);
}

/**
 * Opens a page of the signed-in frame without going through the sign-in form:
 * the token comes from the service and is stored as the front end stores it.
 */
export async function openSignedIn(page, env, route, account = DEMO.user) {
  const token = await accessToken(env, account);
  await page.goto(`${env.site}/login`);
  await page.evaluate(([key, value]) => localStorage.setItem(key, value), [TOKEN_KEY, token]);
  await page.goto(`${env.site}${route}`);
}

/** An access token of `account`, straight from the service. */
export async function accessToken(env, account) {
  const answer = await fetch(`${env.service.api}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ login: account.user_code, password: account.password }),
  });
  if (!answer.ok) throw new Error(`demo sign-in failed: ${answer.status}`);
  return (await answer.json()).access_token;
}

/** The service's request log: [{ method, path, query, body }]. */
export async function requestLog(env) {
  const answer = await fetch(`${env.service.origin}/__test/requests`);
  return answer.json();
}

/** The next `count` requests of `method` on `path` answer `status` with `body`. */
export async function injectFault(env, fault) {
  const answer = await fetch(`${env.service.origin}/__test/faults`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(fault),
  });
  if (!answer.ok) throw new Error(`fault not set: ${answer.status}`);
}

/** Polls until `condition` holds (the service's log, a chart drawn ...). */
export async function until(condition, what, timeoutMs = STEP_TIMEOUT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await condition()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/** How many chart canvases inside the page's chart cards hold drawn pixels. */
export function drawnCharts(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.chc-root canvas')].filter((canvas) => {
      if (canvas.width === 0 || canvas.height === 0) return false;
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) return true;
      return false;
    }).length,
  );
}

/** The page's own statistics requests: the top bar's yearly one for the level is left out. */
export async function pageStatsRequests(env) {
  return (await requestLog(env)).filter(
    (r) => r.path === '/api/v1/stats' && !(r.query.period === 'month' && r.query.limit === '12'),
  );
}

/** Waits until the goal map's layout has settled: the overlay is gone and the cards stand apart, none left at the origin. */
export async function laidOutPositions(page, count) {
  await page.waitForFunction(
    (expected) => {
      if (document.querySelector('.gmf-overlay')) return false;
      const cards = [...document.querySelectorAll('.react-flow__node-goal')];
      if (cards.length < expected) return false;
      const spots = new Set(cards.map((card) => card.style.transform.replace(/\s/g, '')));
      return spots.size === cards.length && !spots.has('translate(0px,0px)');
    },
    count,
  );
}

/** Sets the stand-in's zone and fixes its clock at `now` (null: real time); answers its day. */
export async function setServiceClock(env, tz, now = null) {
  const answer = await fetch(`${env.service.origin}/__test/clock`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ tz, now }),
  });
  if (!answer.ok) throw new Error(`clock not set: ${answer.status}`);
  return (await answer.json()).today;
}

/** The zone the stand-in starts in: the runner's own. */
export const RUNNER_ZONE = Intl.DateTimeFormat().resolvedOptions().timeZone;

/** Puts the browser page in another time zone. */
export async function setBrowserZone(context, page, timezoneId) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setTimezoneOverride', { timezoneId });
}

/** Calls the service as the signed-in page does, with the token it stored. */
export async function callAsPage(page, env, method, path, body) {
  const token = await page.evaluate((key) => localStorage.getItem(key), TOKEN_KEY);
  const answer = await fetch(`${env.service.api}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status}`);
  return answer.json();
}
