// The page side of bench/goalmap_shell_bench.py, run in the shell's window: signs in
// through the form, then either (BENCH_MODE "map") opens the goal map through the side
// bar and times its phases, or ("floor") makes the map's own requests from the page.
// WebKit has no long-task entries: the longest main-thread stall of a phase is read as
// the longest gap between animation frames while it runs. Reports "ORVANE-BENCH {json}".
// With window.BENCH_STRIP (names of STRIP below), each open ends by fitting the view again
// and repainting it in whole, frame after frame, as it is and with each paint cost taken out
// by a style sheet (last, as the style sheets disturb the phases after them).
// The bench sets window.BENCH_ACCOUNT, window.BENCH_MODE and window.BENCH_GOALS first.
// With window.BENCH_PROFILE, the page's own script time is told apart from the rest of each
// frame: every callback the page can be called back by (animation frames, timers, the
// message channel React's scheduler runs on, resize observers, event listeners) is timed
// when it is the outermost, and so is every read of the layout (getBoundingClientRect,
// offsetWidth/offsetHeight, computed styles) wherever it comes from. What a gap between
// frames holds beyond that is the browser's own style, layout and paint (and idle time).
// Installed at document end, before the page's entry runs.
function scriptTimes() {
  const totals = { js: 0, reads: 0, tasks: 0, layout: 0 };
  // BENCH_PROFILE "layout": each task ends with a forced style and layout, timed apart, so
  // what a frame's rendering update still spends after that is mostly painting.
  const forceLayout = window.BENCH_PROFILE === 'layout';
  const root = document.documentElement;
  const rect = Element.prototype.getBoundingClientRect;
  let depth = 0;
  const timed = (fn) =>
    typeof fn !== 'function'
      ? fn
      : function (...args) {
          if (depth) return fn.apply(this, args);
          depth += 1;
          totals.tasks += 1;
          const started = performance.now();
          try {
            return fn.apply(this, args);
          } finally {
            depth -= 1;
            const ended = performance.now();
            totals.js += ended - started;
            if (forceLayout) {
              rect.call(root);
              totals.layout += performance.now() - ended;
            }
          }
        };
  const wrapCallback = (owner, name) => {
    const original = owner[name];
    owner[name] = function (callback, ...rest) {
      return original.call(this, timed(callback), ...rest);
    };
  };
  wrapCallback(window, 'requestAnimationFrame');
  wrapCallback(window, 'setTimeout');
  wrapCallback(window, 'setInterval');
  const onmessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    configurable: true,
    get() {
      return onmessage.get.call(this);
    },
    set(handler) {
      onmessage.set.call(this, timed(handler));
    },
  });
  const Observer = window.ResizeObserver;
  window.ResizeObserver = class extends Observer {
    constructor(callback) {
      super(timed(callback));
    }
  };
  const listeners = new WeakMap();
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  const wrapped = (listener) => {
    if (typeof listener !== 'function') return listener;
    if (!listeners.has(listener)) listeners.set(listener, timed(listener));
    return listeners.get(listener);
  };
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    return add.call(this, type, wrapped(listener), options);
  };
  EventTarget.prototype.removeEventListener = function (type, listener, options) {
    return remove.call(this, type, wrapped(listener), options);
  };
  const timedRead = (fn) =>
    function (...args) {
      const started = performance.now();
      try {
        return fn.apply(this, args);
      } finally {
        totals.reads += performance.now() - started;
      }
    };
  Element.prototype.getBoundingClientRect = timedRead(Element.prototype.getBoundingClientRect);
  window.getComputedStyle = timedRead(window.getComputedStyle);
  for (const name of ['offsetWidth', 'offsetHeight']) {
    const property = Object.getOwnPropertyDescriptor(HTMLElement.prototype, name);
    Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: timedRead(property.get) });
  }
  return totals;
}

(() => {
  const report = (value) => console.log('ORVANE-BENCH ' + JSON.stringify(value));
  const profile = window.BENCH_PROFILE ? scriptTimes() : null;
  // Every goal's detail request is counted: WebKit keeps 250 resource entries unless told.
  performance.setResourceTimingBufferSize(5000);
  // When each goal detail was answered, noted once as it comes: the check for "placed" runs
  // every frame, and scanning every request in each frame (a thousand addresses parsed) cost
  // the page milliseconds of script inside the frames it measures.
  const detailEnds = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (/\/goals\/[^/]+$/.test(new URL(entry.name).pathname)) detailEnds.push(entry.responseEnd);
  }).observe({ type: 'resource', buffered: true });
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const $ = (selector) => document.querySelector(selector);
  const until = async (ready, what, limit = 120000) => {
    const started = performance.now();
    while (!ready()) {
      if (performance.now() - started > limit) throw new Error('timed out waiting for ' + what);
      await frame();
    }
  };
  const type = (input, text) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  // Layered requests to the layout worker (graph "root": the map's, and the engine's one
  // warm-up at its start): how many, when the last one was sent and answered, when the
  // first (the warm-up) was answered, and when the worker first answered anything (the
  // engine's registration: its script loaded and started).
  const layouts = { count: 0, last: null, firstId: null, firstAnswered: 0, registered: 0 };
  const post = Worker.prototype.postMessage;
  const listening = new WeakSet();
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message && message.cmd === 'layout' && message.graph && message.graph.id === 'root') {
      layouts.count += 1;
      layouts.last = { id: message.id, sent: performance.now(), answered: 0 };
      if (layouts.firstId === null) layouts.firstId = message.id;
    }
    if (!listening.has(this)) {
      listening.add(this);
      this.addEventListener('message', (event) => {
        if (layouts.last && event.data && event.data.id === layouts.last.id) layouts.last.answered = performance.now();
        if (event.data && event.data.id === layouts.firstId) layouts.firstAnswered = performance.now();
        layouts.registered ||= performance.now();
      });
    }
    return post.call(this, message, ...rest);
  };

  // Each paint cost of the map, and the style sheet that takes it out of every frame.
  const STRIP = {
    shadows: '.gmf-canvas *, .gmf-canvas *::before, .gmf-canvas *::after { box-shadow: none !important; }',
    radii: '.react-flow__nodes *, .react-flow__nodes *::after { border-radius: 0 !important; }',
    barclip: '.gmf-bar { overflow: visible !important; }',
    goalradius: '.gmf-goal { border-radius: 0 !important; }',
    goalstripe: '.gmf-goal { border-left: 1px solid var(--c-border) !important; }',
    pillradius: '.gmf-chip, .gmf-wish { border-radius: 0 !important; }',
    planradius: '.gmf-plan { border-radius: 0 !important; }',
    dotradius: '.gmf-dot { border-radius: 0 !important; }',
    barradius: '.gmf-bar { border-radius: 0 !important; }',
    gradients: '.gmf-wish { background: var(--c-surface) !important; border-color: var(--c-primary) !important; }',
    plandashes: '.gmf-plan { border-style: solid !important; }',
    edgedashes: '.gmf-edge__line { stroke-dasharray: none !important; }',
    opacity: '.gmf-edge__line, .gmf-plan--done, .gmf-wish__caption { opacity: 1 !important; }',
    handles: '.gmf-canvas .gmf-handle { display: none !important; }',
    hiddenhandles: '.gmf-canvas .gmf-handle { opacity: 1 !important; visibility: hidden !important; }',
    cardpaint: '.react-flow__nodes { visibility: hidden !important; }',
    // The hidden handles as they were drawn before: transparent, translated over the card's edge, with their grab area.
    layeredhandles:
      '.gmf-canvas .gmf-handle { visibility: visible; opacity: 0; margin: 0 !important; }' +
      '.gmf-canvas .gmf-handle.react-flow__handle-left, .gmf-canvas .gmf-handle.react-flow__handle-top { transform: translate(-50%, -50%); }' +
      '.gmf-canvas .gmf-handle.react-flow__handle-right { transform: translate(50%, -50%); }' +
      '.gmf-canvas .gmf-handle.react-flow__handle-bottom { transform: translate(-50%, 50%); }' +
      ".gmf-canvas .gmf-handle::after { position: absolute; inset: -7px; content: ''; }",
    text: '.gmf-canvas .react-flow__nodes * { color: transparent !important; }',
    hit: '.gmf-edge__hit { display: none !important; }',
    markers: '.gmf-edge__line { marker-end: none !important; }',
    lines: '.gmf-edge__line { display: none !important; }',
    dots: '.react-flow__background { display: none !important; }',
    edges: '.react-flow__edges { display: none !important; }',
    cards: '.react-flow__nodes { display: none !important; }',
    controls: '.gmf-canvas .react-flow__panel { display: none !important; }',
    all: '.react-flow__nodes, .react-flow__edges, .react-flow__background, .gmf-canvas .react-flow__panel { display: none !important; }',
  };
  // Frames per pass, and passes over the style sheets in turn, so a burst of load meets them all alike.
  const REPAINTS = 12;
  const PASSES = 4;

  // Frame times while the view moves by a pixel each frame (WebKit without compositing repaints it all).
  const repaints = async (times) => {
    const viewport = $('.react-flow__viewport');
    const was = viewport.style.transform;
    let last = await new Promise((resolve) => requestAnimationFrame(resolve));
    for (let i = 0; i < REPAINTS; i += 1) {
      viewport.style.transform = `translate(${i % 2}px, 0px) ${was}`;
      const now = await new Promise((resolve) => requestAnimationFrame(resolve));
      times.push(now - last);
      last = now;
    }
    viewport.style.transform = was;
  };

  // The view fitted again, then its repaints with each style sheet: { fitted: transform, frames: { strip: { median, max } } }.
  const stripped = async () => {
    await phase(() => button('适应视图').click());
    const strips = ['none', ...window.BENCH_STRIP];
    const times = Object.fromEntries(strips.map((strip) => [strip, []]));
    await repaints([]); // unmeasured: the first pass after the fit is the slowest
    for (let pass = 0; pass < PASSES; pass += 1) {
      for (const strip of strips) {
        const style = document.createElement('style');
        style.textContent = STRIP[strip] || '';
        document.head.append(style);
        await frame();
        await frame();
        await repaints(times[strip]);
        style.remove();
      }
    }
    const frames = Object.fromEntries(strips.map((strip) => [strip, { median: median(times[strip]), max: Math.max(...times[strip]) }]));
    return { fitted: $('.react-flow__viewport').style.transform, frames };
  };

  const button = (label) => [...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === label || b.textContent.trim() === label);
  const press = (label, times) => {
    for (let step = 0; step < times; step += 1) button(label).click();
  };

  // The longest gap between animation frames from start() until stop().
  // With BENCH_PROFILE, also what the page's script took in that gap and in the whole phase
  // (`profiles`, by phase name): { gap, js, reads, tasks } of the longest gap, and the
  // phase's frames, script and reads in all.
  const profiles = {};
  const stalls = (name) => {
    let last = performance.now();
    let longest = 0;
    let running = true;
    const at = () => (profile ? { ...profile } : null);
    let before = at();
    const start = before;
    let worst = null;
    let frames = 0;
    // Each frame: [gap, script, forced layout, whether the view moved since the last one].
    const each = [];
    let shown = $('.react-flow__viewport')?.style.transform;
    const tick = (now) => {
      frames += 1;
      const after = at();
      const transform = $('.react-flow__viewport')?.style.transform;
      if (after) each.push([Math.round(now - last), Math.round(after.js - before.js), Math.round(after.layout - before.layout), transform !== shown ? 1 : 0]);
      shown = transform;
      if (now - last > longest) {
        longest = now - last;
        worst = after && { gap: longest, js: after.js - before.js, reads: after.reads - before.reads, tasks: after.tasks - before.tasks };
      }
      last = now;
      before = after;
      if (running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    return () => {
      running = false;
      const end = at();
      if (profile && name) {
        const one = { worst, frames, each, js: end.js - start.js, reads: end.reads - start.reads };
        profiles[name] = one;
      }
      return longest;
    };
  };

  const detailsSince = (since) => detailEnds.filter((end) => end > since).length;

  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
  };

  // The goals' detail requests: how many were in flight at most, a request's own time from
  // asked to answered (the network's, preflight and any wait for a connection included),
  // and the whole phase divided by their number (what each one costs the page).
  const detailTimings = (details) => {
    const starts = details.map((entry) => entry.startTime);
    const ends = details.map((entry) => entry.responseEnd);
    return {
      inFlight: Math.max(0, ...starts.map((start) => details.filter((entry) => entry.startTime <= start && entry.responseEnd > start).length)),
      network: median(details.map((entry) => entry.responseEnd - entry.startTime)),
      each: details.length ? (Math.max(...ends) - Math.min(...starts)) / details.length : 0,
    };
  };

  // When the goal list was asked for and answered and the last goal detail answered, from `since`.
  const requestsSince = (since) => {
    const requests = performance.getEntriesByType('resource').filter((entry) => entry.startTime >= since);
    const list = requests.find((entry) => new URL(entry.name).pathname.endsWith('/goals'));
    const details = requests.filter((entry) => /\/goals\/[^/]+$/.test(new URL(entry.name).pathname));
    return {
      listAsked: list ? list.startTime - since : 0,
      listAnswered: list ? list.responseEnd - since : 0,
      links: Math.max(0, ...details.map((entry) => entry.responseEnd)) - since,
      ...detailTimings(details),
    };
  };

  // Every goal's links answered, no overlay, the drawn cards apart, and all of it still for
  // three frames; the time is when the first of them has been drawn.
  const placed = async (since) => {
    let key = null;
    let still = 0;
    let at = 0;
    for (const started = performance.now(); ; ) {
      if (performance.now() - started > 300000) throw new Error('the map was not placed: ' + detailsSince(since) + ' goal details answered');
      await frame();
      const cards = [...document.querySelectorAll('.react-flow__node')];
      const spots = new Set(cards.map((card) => card.style.transform));
      const ready =
        !$('.gmf-overlay') && detailsSince(since) >= window.BENCH_GOALS && cards.length > 0 && spots.size === cards.length && !spots.has('translate(0px, 0px)');
      const now = ready ? `${$('.react-flow__viewport').style.transform}|${[...spots].join(';')}` : null;
      if (now && now === key) {
        still += 1;
        // The first frame showing the placed map has been drawn once the next one starts: a
        // frame's own style, layout and paint come after its animation-frame callbacks.
        if (still === 2) at = performance.now();
      } else {
        key = now;
        still = 1;
      }
      if (key && still >= 3) return at;
    }
  };

  // Until the page stands still for ten frames: the viewport, the cards and lines drawn.
  const settled = async () => {
    let key = null;
    let still = 0;
    while (still < 10) {
      await frame();
      const now = [
        $('.react-flow__viewport')?.style.transform,
        document.querySelectorAll('.react-flow__node').length,
        document.querySelectorAll('.goal-list__line').length,
        $('.gmf-overlay') ? 'overlay' : '',
      ].join('|');
      still = now === key ? still + 1 : 1;
      key = now;
    }
  };

  const phase = async (act, name) => {
    const stop = stalls(name);
    await act();
    await settled();
    return stop();
  };

  const visit = (path) => {
    const link = [...document.querySelectorAll(`a[href="${path}"]:not([target])`)].find((a) => a.offsetParent !== null);
    if (!link) throw new Error('no visible link to ' + path);
    link.click();
  };

  const map = async () => {
    let stop = stalls('first');
    const opened = performance.now();
    visit('/goal-map');
    const placedAt = await placed(opened);
    const first = stop();
    const requests = requestsSince(opened);
    const layout = layouts.last
      ? { sent: layouts.last.sent - opened, answer: layouts.last.answered - opened, warmed: layouts.firstAnswered && layouts.firstAnswered - opened, registered: layouts.registered && layouts.registered - opened }
      : { sent: 0, answer: 0, warmed: 0, registered: 0 };
    const layered = layouts.count;
    const drawn = document.querySelectorAll('.react-flow__node').length;
    await sleep(500);
    const zoom = await phase(async () => press('缩小', 3), 'zoom');
    const fit = await phase(() => button('适应视图').click(), 'fit');
    const list = await phase(() => button('列表').click(), 'list');
    button('导图').click();
    await settled();
    visit('/');
    await until(() => !$('.goal-page'), 'the home page');
    await sleep(300);
    stop = stalls();
    const reopened = performance.now();
    layouts.count = 0;
    let overlay = false;
    const watch = new MutationObserver(() => (overlay = overlay || !!$('.gmf-overlay')));
    watch.observe(document.body, { childList: true, subtree: true });
    visit('/goal-map');
    await until(() => $('.react-flow__node'), 'the map drawn again');
    const redrawn = performance.now() - reopened;
    const reopenPlaced = (await placed(reopened)) - reopened;
    watch.disconnect();
    const reopenStall = stop();
    const repaint = window.BENCH_STRIP ? await stripped() : null;
    report({ event: 'map', placed: placedAt - opened, ...requests, ...layout, layouts: layered, drawn, first, zoom, fit, list, redrawn, reopen: reopenPlaced, reopenStall, reopenLayouts: layouts.count, overlay, repaint, profiles });
  };

  // The map's own requests without the map, by bare fetch: the goal list, then every
  // goal's detail six at a time.
  const floor = async () => {
    const headers = { Authorization: 'Bearer ' + localStorage.getItem('novaquill.dash.token'), Accept: 'application/json, text/plain, */*' };
    const get = (route) => fetch(window.BENCH_API_BASE + route, { headers }).then((answer) => answer.json());
    const started = performance.now();
    const ids = (await get('/goals')).items.map((goal) => goal.id);
    const next = ids.values();
    const rest = async () => {
      for (const id of next) await get('/goals/' + id);
    };
    await Promise.all(Array.from({ length: 6 }, rest));
    const ms = performance.now() - started;
    report({ event: 'floor', ms, ...requestsSince(started) });
  };

  const run = async () => {
    await until(() => $('.login-card'), 'the sign-in card');
    type($('#login-account'), window.BENCH_ACCOUNT.user_code);
    type($('#login-password'), window.BENCH_ACCOUNT.password);
    $('.login-card button[type="submit"]').click();
    await until(() => $('a[href="/goal-map"]') && !$('.login-card'), 'the signed-in frame');
    await sleep(500);
    await (window.BENCH_MODE === 'floor' ? floor() : map());
  };
  run().catch((error) => report({ event: 'error', message: String(error && error.message) }));
})();
