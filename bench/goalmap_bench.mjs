// Opening large goal maps in chromium against a stand-in: for each size (100, 300 and
// 1000 goals by default), a fresh stand-in gets rollup roots with 9 sub-goals each on top
// of the demo tree, then the page is opened cold several times. Prints, per build and size:
//   asked    ms from navigation until GET /goals was asked for
//   list     ms from navigation until GET /goals answered; links: until the last
//            GET /goals/{id} answered
//   sent     ms from navigation until the last layered request went to the worker;
//            answer: until its answer came back
//   placed   ms from navigation until the laid-out map, standing still (viewport and cards),
//            has been drawn
//   drawn    cards in the page then (the canvas draws only those in view)
//   longest  the longest main-thread task until then (longtask entries), @ when it started
//   layouts  the layered requests sent to the layout worker on the way, by their number of cards
//   fit, zoom, list: the longest main-thread task of "适应视图" (fit view), of three "缩小" (zoom out) steps
//            and of switching to the list view, each until the page stands still
//   re-open  leaving for the home page and coming back: ms until placed, the longest task
//            on the way, layered requests, and whether a loading overlay showed
//   floor    the same requests (GET /goals, then GET /goals/{id} for every goal, six
//            at a time, with the same token) from a blank page of the same origin in a
//            fresh browser that opened the sign-in page first, as a cold open does: ms
//            from navigation until the last detail answered. What the browser itself
//            needs for the links, before any page work or layout.
// Goals: placed <= 1500 ms at 300 goals and <= 3000 ms at 1000, and <= 1.3 times the floor;
// no task over 100 ms at 300 goals (200 ms at 1000) in any phase; re-open with no layout
// request and no overlay.
// Not a test. With --baseline REF the front end of that git revision is built
// too and the two builds take turns, round by round, so both see the same load.
// With --baseline-standin PATH the baseline talks to that stand-in executable (say,
// one built from the same revision) instead of this tree's.
// With --tasks each cold open is traced and the page's main-thread tasks of 50 ms CPU
// or more until placed are printed: start, wall and CPU time, and what the CPU time went
// to (script, compiling script, garbage collection, style and layout, text shaping and
// fonts, paint, reading a worker's message, the rest; and the three trace events that
// spent most of it themselves); and the main thread's wall and
// CPU time from the last goal detail to the layered request, to its answer and to placed.
// CPU time, unlike the wall time of long tasks, barely grows with the load.
// Each such task also says how much CPU V8's optimizing compiles on the renderer's thread
// pool took while it ran.
// With --js-flags FLAGS chromium's V8 gets those flags, say --no-maglev: the layout worker's
// hot code is then not compiled again by V8's mid tier on the page's thread pool while the
// page applies the layout (see README).
// The shell (WebKit) has its own run: bench/goalmap_shell_bench.sh.
// usage: node bench/goalmap_bench.mjs [--goals 100,300,1000] [--rounds N] [--baseline REF [--baseline-standin PATH]] [--tasks] [--js-flags FLAGS]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { DEMO, ROOT, buildFrontEnd, freePort, openBrowser, serveStatic, startService } from '../tests/e2e/lib.mjs';

const SUBGOALS = 9;
const FLOOR_PAGE = 'bench-floor.html';
const FLOOR_RATIO_GOAL = 1.3;
/** Goals by size (the 300-goal ones up to 600, the 1000-goal ones above): time until placed and the longest task, in ms. */
const goalsFor = (goals) => (goals > 600 ? { placed: 3000, task: 200 } : { placed: 1500, task: 100 });

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}
const rounds = Number(option('--rounds', '5'));
const sizes = option('--goals', '100,300,1000').split(',').map(Number);
const baseline = option('--baseline', null);
const baselineStandin = option('--baseline-standin', null);
const traceTasks = process.argv.includes('--tasks');
const jsFlags = option('--js-flags', null);
const browserFlags = jsFlags ? [`--js-flags=${jsFlags}`] : [];
const TRACED_TASK_CPU_MS = 50;

const load = () => loadavg().map((value) => value.toFixed(2)).join(' ');

async function call(api, method, route, token, body) {
  const answer = await fetch(`${api}${route}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!answer.ok) throw new Error(`${method} ${route}: ${answer.status} ${await answer.text()}`);
  return answer.status === 204 ? null : answer.json();
}

/** Rollup roots with 9 sub-goals each, added to the demo account through the REST API until it has about `size` goals. */
async function growMap(api, size) {
  const { access_token: token } = await call(api, 'POST', '/auth/login', null, {
    login: DEMO.user.user_code,
    password: DEMO.user.password,
  });
  const goal = (title, parent) => ({ title, note: null, goal_type: 'rollup', color: null, parent_id: parent });
  const { total_count: demo } = await call(api, 'GET', '/goals', token);
  const roots = Math.max(0, Math.round((size - demo) / (SUBGOALS + 1)));
  for (let root = 1; root <= roots; root += 1) {
    const created = await call(api, 'POST', '/goals', token, goal(`根目标 ${root}`, null));
    await Promise.all(
      Array.from({ length: SUBGOALS }, (_, sub) => call(api, 'POST', '/goals', token, goal(`子目标 ${root}-${sub + 1}`, created.id))),
    );
  }
  const { total_count: total } = await call(api, 'GET', '/goals', token);
  return { token, total };
}

/** The front end of a git revision, built into a folder of its own against the same stand-in. */
function buildRevision(ref, apiBase, workDir) {
  const tree = path.join(workDir, `src-${ref.replace(/[^\w.-]/g, '_')}`);
  mkdirSync(tree);
  execFileSync('bash', ['-c', `git -C "${ROOT}" archive "${ref}" web config | tar -x -C "${tree}"`]);
  symlinkSync(path.join(ROOT, 'web/node_modules'), path.join(tree, 'web/node_modules'));
  const out = path.join(workDir, `dist-${path.basename(tree)}`);
  execFileSync('npx', ['vite', 'build', '--outDir', out, '--emptyOutDir'], {
    cwd: path.join(tree, 'web'),
    env: { ...process.env, ORVANE_API_BASE: apiBase },
    stdio: 'ignore',
  });
  return out;
}

// Runs in the page before its own scripts: long tasks, layered requests to the
// worker and when the last one was sent and answered, and whether the layout
// overlay was shown.
function instrument() {
  const bench = { longTasks: [], layouts: [], lastLayout: null, layoutOverlay: false, details: { since: 0, answered: 0 } };
  window.__bench = bench;
  performance.setResourceTimingBufferSize(5000);
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) bench.longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: 'longtask', buffered: true });
  // Goal details answered since `details.since`, counted once each as they come: the check
  // for "placed" runs every frame, and scanning every request each frame cost the page
  // milliseconds per frame (over a thousand addresses parsed) inside the frames it measures.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.responseEnd > bench.details.since && /\/goals\/[^/]+$/.test(new URL(entry.name).pathname)) bench.details.answered += 1;
    }
  }).observe({ type: 'resource', buffered: true });
  const listening = new WeakSet();
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message && message.cmd === 'layout') {
      bench.layouts.push(message.graph.children.length);
      bench.lastLayout = { id: message.id, sent: performance.now(), answered: 0 };
    }
    if (!listening.has(this)) {
      listening.add(this);
      this.addEventListener('message', (event) => {
        const last = bench.lastLayout;
        if (last && event.data?.id === last.id) last.answered = performance.now();
      });
    }
    return post.call(this, message, ...rest);
  };
  new MutationObserver(() => {
    if (document.querySelector('.gmf-overlay')) bench.layoutOverlay = true;
  }).observe(document, { childList: true, subtree: true, characterData: true });
}

/** When the goal list was asked for and answered and the last goal detail answered, in the page's clock. */
function answeredAt() {
  const requests = performance
    .getEntriesByType('resource')
    .map((entry) => ({ path: new URL(entry.name).pathname, start: entry.startTime, end: entry.responseEnd }));
  const list = requests.find((request) => request.path.endsWith('/goals'));
  const details = requests.filter((request) => /\/goals\/[^/]+$/.test(request.path));
  return { asked: list?.start ?? 0, list: list?.end ?? 0, links: Math.max(0, ...details.map((request) => request.end)) };
}

/**
 * Resolves with performance.now() at the start of the frame after the first one from which
 * on, for three frames, nothing on the map moves (the viewport and every drawn card): the
 * first frame that shows the placed map has been drawn by then. Only once every goal's links have
 * been answered, the overlay is gone and the cards drawn stand apart: a layout of
 * the goals alone, shown before their links came, does not count. The canvas may draw
 * only the cards in view, so the cards drawn are counted, not required to be all.
 */
function placedAt(page, goals) {
  return page
    .waitForFunction(
      (expected) => {
        const picture = () => {
          if (document.querySelector('.gmf-overlay') || window.__bench.details.answered < expected) return null;
          const cards = document.querySelectorAll('.react-flow__node');
          if (!cards.length) return null;
          const spots = new Set();
          for (const card of cards) {
            if (card.style.visibility === 'hidden') return null;
            spots.add(card.style.transform);
          }
          if (spots.size !== cards.length || spots.has('translate(0px, 0px)')) return null;
          const viewport = document.querySelector('.react-flow__viewport')?.style.transform;
          return { key: `${viewport}|${[...spots].join(';')}`, drawn: cards.length };
        };
        const now = picture();
        const first = window.__benchPlaced;
        if (!now || !first || first.key !== now.key) {
          window.__benchPlaced = now && { key: now.key, at: performance.now(), frames: 1, drawn: now.drawn };
          return false;
        }
        first.frames += 1;
        // The first frame showing the placed map has been drawn once the next one starts: a
        // frame's own style, layout and paint come after its animation-frame callbacks.
        if (first.frames === 2) first.at = performance.now();
        return first.frames >= 3 ? { at: first.at, drawn: first.drawn } : false;
      },
      goals,
      { polling: 'raf', timeout: 60000 },
    )
    .then((handle) => handle.jsonValue());
}

/** Starts a trace of the page's timeline; the function returned ends it and gives its events. */
async function startTrace(context, page) {
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  await cdp.send('Tracing.start', {
    traceConfig: { includedCategories: TRACE_CATEGORIES },
  });
  return async () => {
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    await complete;
    return events;
  };
}

/** What a traced event's own CPU time went to, by the event's name; an event of none inherits its parent's kind. */
const TASK_PARTS = [
  ['compile', /^(V8\.(Compile|Parse|PreParse|Finalize|Maglev|Baseline|Optimize|Deoptimize)|FlushInstructionCache)/],
  ['gc', /GC|Scaveng/],
  ['text', /ShapeText|Font/],
  ['style+layout', /^(UpdateLayoutTree|Layout|Document::(updateStyle|recalcStyle)|LocalFrameView::(layout|performLayout|UpdateStyleAndLayout|RunStyleAndLayoutLifecyclePhases)|Blink\.(Style|Layout|ForcedStyleAndLayout))/],
  ['paint', /^(Paint|PrePaint|Layerize|Commit|UpdateLayer|PaintArtifactCompositor|LocalFrameView::RunPaintLifecyclePhase|Blink\.(Paint|PrePaint|CompositingCommit))/],
  ['message', /^SerializedScriptValue/],
  ['script', /^(FunctionCall|EvaluateScript|v8\.|TimerFire|FireAnimationFrame|XHRLoad|XHRReadyStateChange|EventDispatch|RunMicrotasks|LocalFrameView::NotifyResizeObservers)/],
];
const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'blink', 'v8', 'disabled-by-default-v8.compile'];

/**
 * The main-thread tasks of the traced navigation that took at least TRACED_TASK_CPU_MS
 * of CPU before `until` (ms after navigation): start, wall and CPU ms, and what the CPU
 * time went to (script, compiling script, garbage collection, style and layout, text
 * shaping and fonts, paint, reading a worker's message, the rest) and the three events that
 * spent most of it themselves. Also the main thread's
 * wall and CPU time between the page's marks (ms after navigation, in order).
 */
function heavyTasks(events, until, marks) {
  const navigation = events.find((event) => event.name === 'navigationStart' && event.args?.data?.documentLoaderURL?.includes('/goal-map'));
  if (!navigation) return { tasks: [], spans: [] };
  const onThread = events
    .filter((event) => event.ph === 'X' && event.pid === navigation.pid && event.tid === navigation.tid)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const at = (ts) => (ts - navigation.ts) / 1000;
  const cpu = (event) => (event.tdur ?? 0) / 1000;
  const tasks = [];
  let open = null;
  let stack = [];
  for (const event of onThread) {
    if (event.name === 'RunTask') {
      open = cpu(event) >= TRACED_TASK_CPU_MS && at(event.ts) < until ? { task: event, parts: new Map(), names: new Map() } : null;
      if (open) tasks.push(open);
      stack = [];
      continue;
    }
    if (!open || event.ts >= open.task.ts + open.task.dur) continue;
    while (stack.length && event.ts >= stack[stack.length - 1].end) stack.pop();
    const parent = stack[stack.length - 1];
    const kind = TASK_PARTS.find(([, names]) => names.test(event.name))?.[0] ?? parent?.kind ?? 'other';
    // The event's own time: its CPU less its children's, which count under their own kinds.
    open.parts.set(kind, (open.parts.get(kind) ?? 0) + cpu(event));
    open.names.set(event.name, (open.names.get(event.name) ?? 0) + cpu(event));
    if (parent) {
      open.parts.set(parent.kind, open.parts.get(parent.kind) - cpu(event));
      open.names.set(parent.name, open.names.get(parent.name) - cpu(event));
    }
    stack.push({ end: event.ts + event.dur, kind, name: event.name });
  }
  const compiling = backgroundCompiles(events, navigation.pid);
  const tasksOut = tasks.map(({ task, parts, names }) => {
    const inside = [...parts.values()].reduce((sum, value) => sum + value, 0);
    parts.set('other', (parts.get('other') ?? 0) + cpu(task) - inside);
    const biggest = [...names].sort((a, b) => b[1] - a[1]).slice(0, 3);
    const end = task.ts + task.dur;
    // Each compile's CPU in proportion to the part of it that fell within the task.
    const jit = compiling.reduce((sum, event) => {
      const overlap = Math.min(end, event.ts + event.dur) - Math.max(task.ts, event.ts);
      return overlap > 0 ? sum + (cpu(event) * overlap) / Math.max(event.dur, 1) : sum;
    }, 0);
    return { at: at(task.ts), wall: task.dur / 1000, cpu: cpu(task), parts: [...parts].filter(([, spent]) => spent >= 1).sort((a, b) => b[1] - a[1]), biggest, jit };
  });
  const runTasks = onThread.filter((event) => event.name === 'RunTask');
  const spans = marks.slice(1).map(([name, to], index) => {
    const [fromName, from] = marks[index];
    const inSpan = runTasks.filter((event) => at(event.ts) >= from && at(event.ts) < to);
    return { name: `${fromName}->${name}`, wall: to - from, cpu: inSpan.reduce((sum, event) => sum + cpu(event), 0) };
  });
  return { tasks: tasksOut, spans };
}

/**
 * V8's optimizing compiles on the renderer's thread pool (for the page's code and for the
 * layout worker's alike), outermost events only: what competed with the main thread for
 * the processor.
 */
function backgroundCompiles(events, pid) {
  const threads = new Set(
    events.filter((event) => event.ph === 'M' && event.name === 'thread_name' && event.pid === pid && event.args?.name?.startsWith('ThreadPool')).map((event) => event.tid),
  );
  const outermost = [];
  const ends = new Map();
  const compiles = events
    .filter((event) => event.ph === 'X' && event.pid === pid && threads.has(event.tid) && /^V8\.(Maglev|Optimize|Turbofan)/.test(event.name))
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  for (const event of compiles) {
    if (event.ts < (ends.get(event.tid) ?? 0)) continue;
    ends.set(event.tid, event.ts + event.dur);
    outermost.push(event);
  }
  return outermost;
}

/** Resolves once the page has stood still for ten frames: the viewport, the cards and lines drawn, no overlay. */
function stillAt(page) {
  return page.waitForFunction(
    () => {
      const key = [
        document.querySelector('.react-flow__viewport')?.style.transform,
        document.querySelectorAll('.react-flow__node').length,
        document.querySelectorAll('.goal-list__line').length,
        document.querySelector('.gmf-overlay') ? 'overlay' : '',
      ].join('|');
      const last = window.__benchStill;
      if (!last || last.key !== key) {
        window.__benchStill = { key, frames: 1 };
        return false;
      }
      last.frames += 1;
      return last.frames >= 10;
    },
    null,
    { polling: 'raf', timeout: 60000 },
  );
}

/** The longest main-thread task from `act` on until the page stands still. */
async function longestTaskOf(page, act) {
  const since = await page.evaluate(() => {
    window.__benchStill = undefined;
    return performance.now();
  });
  await act();
  await stillAt(page);
  // A long task's entry is delivered after the task.
  await page.waitForTimeout(100);
  return page.evaluate((from) => Math.max(0, ...window.__bench.longTasks.filter((task) => task.start >= from).map((task) => task.duration)), since);
}

async function measure(site, token, goals, workDir) {
  const browser = await openBrowser(workDir, browserFlags);
  try {
    const { page, context } = browser;
    await context.addInitScript(instrument);
    await page.goto(`${site}/login`);
    await page.evaluate((value) => localStorage.setItem('novaquill.dash.token', value), token);
    const endTrace = traceTasks ? await startTrace(context, page) : null;
    await page.goto(`${site}/goal-map`);
    const { at: placed, drawn } = await placedAt(page, goals);
    const first = await page.evaluate((until) => {
      const tasks = window.__bench.longTasks.filter((task) => task.start < until);
      const longest = tasks.reduce((top, task) => (task.duration > top.duration ? task : top), { start: 0, duration: 0 });
      return {
        longest: longest.duration,
        longestAt: longest.start,
        layouts: window.__bench.layouts.join('+'),
        sent: window.__bench.lastLayout?.sent ?? 0,
        answer: window.__bench.lastLayout?.answered ?? 0,
      };
    }, placed);
    const answered = await page.evaluate(answeredAt);
    const marks = [['links', answered.links], ['sent', first.sent], ['answer', first.answer], ['placed', placed]];
    const traced = endTrace ? heavyTasks(await endTrace(), placed, marks) : { tasks: [], spans: [] };

    const zoom = await longestTaskOf(page, async () => {
      for (let step = 0; step < 3; step += 1) await page.getByRole('button', { name: '缩小' }).click();
    });
    const fit = await longestTaskOf(page, () => page.getByRole('button', { name: '适应视图' }).click());
    const list = await longestTaskOf(page, () => page.getByRole('button', { name: '列表' }).click());
    await page.getByRole('button', { name: '导图' }).click();
    await stillAt(page);

    await page.getByRole('link', { name: '执行总览' }).first().click();
    await page.waitForURL(`${site}/`);
    await page.waitForTimeout(300);
    const start = await page.evaluate(() => {
      const since = performance.now();
      Object.assign(window.__bench, { layouts: [], layoutOverlay: false, details: { since, answered: 0 } });
      window.__benchPlaced = undefined;
      return since;
    });
    await page.getByRole('link', { name: '目标地图' }).first().click();
    const { at: reopened } = await placedAt(page, goals);
    const again = await page.evaluate(
      ({ from, until }) => ({
        layouts: window.__bench.layouts.length,
        overlay: window.__bench.layoutOverlay,
        longest: Math.max(0, ...window.__bench.longTasks.filter((task) => task.start >= from && task.start < until).map((task) => task.duration)),
      }),
      { from: start, until: reopened },
    );
    return {
      asked: answered.asked,
      list: answered.list,
      links: answered.links,
      sent: first.sent,
      answer: first.answer,
      placed,
      drawn,
      longest: first.longest,
      longestAt: first.longestAt,
      layouts: first.layouts,
      zoom,
      fit,
      listView: list,
      reopen: reopened - start,
      reopenLongest: again.longest,
      reopenLayouts: again.layouts,
      reopenOverlay: again.overlay,
      tasks: traced.tasks,
      spans: traced.spans,
    };
  } finally {
    await browser.close();
  }
}

/** The links phase without the page: see "floor" above. */
async function requestFloor(site, api, token, workDir) {
  const browser = await openBrowser(workDir, browserFlags);
  try {
    await browser.page.goto(`${site}/login`);
    await browser.page.goto(`${site}/${FLOOR_PAGE}`);
    return await browser.page.evaluate(
      async ({ api, token }) => {
        const get = (route) => fetch(`${api}${route}`, { headers: { Authorization: `Bearer ${token}` } }).then((answer) => answer.json());
        const ids = (await get('/goals')).items.map((goal) => goal.id);
        const next = ids.values();
        const fetchRest = async () => {
          for (const id of next) await get(`/goals/${id}`);
        };
        await Promise.all(Array.from({ length: 6 }, fetchRest));
        return performance.now();
      },
      { api, token },
    );
  } finally {
    await browser.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${Math.round(value)} ms`.padStart(8);

const workDir = mkdtempSync(path.join(tmpdir(), 'orvane-goalmap-bench-'));
const services = [];
const sites = [];
try {
  console.log(`load average at start: ${load()}`);
  // Each build talks to a stand-in of its own when the baseline brings its own service.
  const serve = async (executable) => {
    const port = await freePort();
    return { executable, port, apiBase: `http://127.0.0.1:${port}/api/v1` };
  };
  const current = await serve();
  const builds = [{ name: 'this tree', target: current, dist: path.join(workDir, 'dist-current') }];
  await buildFrontEnd(current.apiBase, builds[0].dist);
  if (baseline) {
    const target = baselineStandin ? await serve(baselineStandin) : current;
    builds.unshift({ name: baseline, target, dist: buildRevision(baseline, target.apiBase, workDir) });
  }
  for (const build of builds) {
    const site = await serveStatic(build.dist);
    sites.push(site);
    build.site = site.origin;
    writeFileSync(path.join(build.dist, FLOOR_PAGE), '<!doctype html><title>floor</title>');
  }
  const targets = [...new Set(builds.map((build) => build.target))];

  const header =
    `${'build'.padEnd(14)} ${'asked'.padStart(8)} ${'list'.padStart(8)} ${'links'.padStart(8)} ${'sent'.padStart(8)} ${'answer'.padStart(8)} ${'placed'.padStart(8)} ${'drawn'.padStart(5)} ` +
    `${'longest'.padStart(8)} ${'@'.padStart(8)} ${'layouts'.padStart(11)} ${'zoom'.padStart(8)} ${'fit'.padStart(8)} ${'list'.padStart(8)} ` +
    `${'re-open'.padStart(8)} ${'longest'.padStart(8)} layouts overlay ${'floor'.padStart(8)}  load`;
  const summaries = [];
  for (const size of sizes) {
    // A fresh stand-in for each size, grown to it.
    for (const target of targets) {
      const service = await startService(target.port, path.join(workDir, `standin-${size}-${target.port}.sqlite3`), target.executable);
      services.push(service);
      target.service = service;
      Object.assign(target, await growMap(service.api, size));
    }
    const goals = targets[0].total;
    console.log(`\ngoals on the map: ${targets.map((target) => target.total).join(', ')} (asked for ${size})`);
    console.log(header);
    for (const build of builds) build.results = [];
    for (let round = 1; round <= rounds; round += 1) {
      for (const build of builds) {
        const result = await measure(build.site, build.target.token, build.target.total, workDir);
        result.floor = await requestFloor(build.site, build.target.apiBase, build.target.token, workDir);
        build.results.push(result);
        console.log(
          `${build.name.slice(0, 14).padEnd(14)} ${ms(result.asked)} ${ms(result.list)} ${ms(result.links)} ${ms(result.sent)} ${ms(result.answer)} ${ms(result.placed)} ` +
            `${String(result.drawn).padStart(5)} ${ms(result.longest)} ${ms(result.longestAt)} ${result.layouts.padStart(11)} ` +
            `${ms(result.zoom)} ${ms(result.fit)} ${ms(result.listView)} ` +
            `${ms(result.reopen)} ${ms(result.reopenLongest)} ${String(result.reopenLayouts).padStart(7)} ${(result.reopenOverlay ? 'shown' : 'none').padStart(7)} ${ms(result.floor)}  ${load()}`,
        );
        for (const task of result.tasks) {
          const parts = task.parts.map(([name, spent]) => `${name} ${Math.round(spent)}`).join(', ');
          const biggest = task.biggest.map(([name, spent]) => `${name} ${Math.round(spent)}`).join(', ');
          console.log(`${''.padEnd(14)} task at ${ms(task.at)}: wall ${ms(task.wall)}, cpu ${ms(task.cpu)} (${parts}; most: ${biggest}); V8's background compiles meanwhile: cpu ${ms(task.jit)}`);
        }
        if (result.spans.length) {
          const spans = result.spans.map((span) => `${span.name} ${Math.round(span.wall)} ms (cpu ${Math.round(span.cpu)})`).join(', ');
          console.log(`${''.padEnd(14)} main thread: ${spans}`);
        }
      }
    }
    const goal = goalsFor(goals);
    for (const build of builds) {
      const pick = (key) => median(build.results.map((result) => result[key]));
      const longest = Math.max(pick('longest'), pick('zoom'), pick('fit'), pick('listView'), pick('reopenLongest'));
      summaries.push(
        [
          `${build.name.slice(0, 14).padEnd(14)} ${String(goals).padStart(5)} goals: placed ${ms(pick('placed'))} (ratio to goal ${(pick('placed') / goal.placed).toFixed(2)}; ` +
            `to the floor ${ms(pick('floor'))}: ${(pick('placed') / pick('floor')).toFixed(2)}, goal ${FLOOR_RATIO_GOAL})`,
          `${''.padEnd(27)}longest task ${ms(longest)} (ratio to goal ${(longest / goal.task).toFixed(2)}): first open ${ms(pick('longest'))}, ` +
            `zoom out ${ms(pick('zoom'))}, fit view ${ms(pick('fit'))}, list ${ms(pick('listView'))}, re-open ${ms(pick('reopenLongest'))}`,
          `${''.padEnd(27)}GET /goals asked ${ms(pick('asked'))}, answered ${ms(pick('list'))}; layered request sent ${ms(pick('sent'))}, answered ${ms(pick('answer'))}`,
          `${''.padEnd(27)}re-open ${ms(pick('reopen'))} with ${pick('reopenLayouts')} layered request(s); links ${ms(pick('links'))} ` +
            `(ratio to the floor ${(pick('links') / pick('floor')).toFixed(2)})`,
        ].join('\n'),
      );
    }
    for (const target of targets) await target.service.stop();
  }
  console.log(`\nmedians over ${rounds} rounds (goals: placed <= 1500 ms at 300 goals, <= 3000 ms at 1000, <= ${FLOOR_RATIO_GOAL}x the floor; longest task <= 100 ms at 300, <= 200 ms at 1000):`);
  for (const summary of summaries) console.log(summary);
  console.log(`load average at end: ${load()}`);
} finally {
  for (const site of sites) await site.close();
  for (const service of services) await service.stop().catch(() => {});
  rmSync(workDir, { recursive: true, force: true });
}
