// The page side of bench/goalmap_shell_bench.py, run in the shell's window: signs in
// through the form, then either (BENCH_MODE "map") opens the goal map through the side
// bar and times its phases, or ("floor") makes the map's own requests from the page.
// WebKit has no long-task entries: the longest main-thread stall of a phase is read as
// the longest gap between animation frames while it runs. Reports "ORVANE-BENCH {json}".
// With window.BENCH_STRIP (names of STRIP below), each open ends by fitting the view again
// and repainting it in whole, frame after frame, as it is and with each paint cost taken out
// by a style sheet (last, as the style sheets disturb the phases after them).
// The bench sets window.BENCH_ACCOUNT, window.BENCH_MODE and window.BENCH_GOALS first.
(() => {
  const report = (value) => console.log('ORVANE-BENCH ' + JSON.stringify(value));
  // Every goal's detail request is counted: WebKit keeps 250 resource entries unless told.
  performance.setResourceTimingBufferSize(5000);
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
  // warm-up at its start): how many, and when the last one was sent and answered.
  const layouts = { count: 0, last: null };
  const post = Worker.prototype.postMessage;
  const listening = new WeakSet();
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message && message.cmd === 'layout' && message.graph && message.graph.id === 'root') {
      layouts.count += 1;
      layouts.last = { id: message.id, sent: performance.now(), answered: 0 };
    }
    if (!listening.has(this)) {
      listening.add(this);
      this.addEventListener('message', (event) => {
        if (layouts.last && event.data && event.data.id === layouts.last.id) layouts.last.answered = performance.now();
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
    await phase(() => button('Fit View').click());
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
    const sorted = (list) => [...list].sort((a, b) => a - b);
    const frames = Object.fromEntries(strips.map((strip) => [strip, { median: sorted(times[strip])[times[strip].length >> 1], max: Math.max(...times[strip]) }]));
    return { fitted: $('.react-flow__viewport').style.transform, frames };
  };

  const button = (label) => [...document.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === label || b.textContent.trim() === label);

  // The longest gap between animation frames from start() until stop().
  const stalls = () => {
    let last = performance.now();
    let longest = 0;
    let running = true;
    const tick = (now) => {
      longest = Math.max(longest, now - last);
      last = now;
      if (running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    return () => {
      running = false;
      return longest;
    };
  };

  const detailsSince = (since) =>
    performance.getEntriesByType('resource').filter((entry) => /\/goals\/[^/]+$/.test(new URL(entry.name).pathname) && entry.responseEnd > since).length;

  // When the goal list was asked for and answered and the last goal detail answered, from `since`.
  const requestsSince = (since) => {
    const requests = performance.getEntriesByType('resource').filter((entry) => entry.startTime >= since);
    const list = requests.find((entry) => new URL(entry.name).pathname.endsWith('/goals'));
    const details = requests.filter((entry) => /\/goals\/[^/]+$/.test(new URL(entry.name).pathname));
    return {
      listAsked: list ? list.startTime - since : 0,
      listAnswered: list ? list.responseEnd - since : 0,
      links: Math.max(0, ...details.map((entry) => entry.responseEnd)) - since,
    };
  };

  // Every goal's links answered, no overlay, the drawn cards apart, and all of it still for three frames.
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
      if (now && now === key) still += 1;
      else {
        key = now;
        still = 1;
        at = performance.now();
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

  const phase = async (act) => {
    const stop = stalls();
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
    let stop = stalls();
    const opened = performance.now();
    visit('/goal-map');
    const placedAt = await placed(opened);
    const first = stop();
    const requests = requestsSince(opened);
    const layout = layouts.last ? { sent: layouts.last.sent - opened, answer: layouts.last.answered - opened } : { sent: 0, answer: 0 };
    const layered = layouts.count;
    const drawn = document.querySelectorAll('.react-flow__node').length;
    await sleep(500);
    const zoom = await phase(async () => {
      for (let step = 0; step < 3; step += 1) button('Zoom Out').click();
    });
    const fit = await phase(() => button('Fit View').click());
    const list = await phase(() => button('列表').click());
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
    report({ event: 'map', placed: placedAt - opened, ...requests, ...layout, layouts: layered, drawn, first, zoom, fit, list, redrawn, reopen: reopenPlaced, reopenStall, reopenLayouts: layouts.count, overlay, repaint });
  };

  // The map's own requests without the map: the goal list, then every goal's detail six at a time.
  const floor = async () => {
    const token = localStorage.getItem('novaquill.dash.token');
    const base = window.BENCH_API_BASE;
    const get = (route) => fetch(base + route, { headers: { Authorization: 'Bearer ' + token } }).then((answer) => answer.json());
    const started = performance.now();
    const ids = (await get('/goals')).items.map((goal) => goal.id);
    const next = ids.values();
    const rest = async () => {
      for (const id of next) await get('/goals/' + id);
    };
    await Promise.all(Array.from({ length: 6 }, rest));
    report({ event: 'floor', ms: performance.now() - started });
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
