// The page side of bench/tour_bench.py, injected at document end: reports the
// sign-in card's first paint and its fit, signs in through the form, then tours
// "/goal-map" -> "/analytics" -> "/" through the side bar, timing each page
// change until the new page has drawn. Reports lines "ORVANE-BENCH {json}".
// The bench sets window.BENCH_ACCOUNT and window.BENCH_TOURS first.
(() => {
  const report = (value) => console.log('ORVANE-BENCH ' + JSON.stringify(value));
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const painted = async () => {
    await frame();
    await frame();
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (ready, what, limit = 30000) => {
    const started = performance.now();
    while (!ready()) {
      if (performance.now() - started > limit) {
        throw new Error('timed out waiting for ' + what + ' at ' + location.pathname + ': ' + document.body.innerText.slice(0, 300));
      }
      await frame();
    }
  };
  const $ = (selector) => document.querySelector(selector);

  // Each page counts as shown once its own content has drawn (not its loading line).
  const PAGES = {
    '/': () => $('.stat--primary, .today-welcome, .today-compact') && !$('.goal-page, .anl-header'),
    '/goal-map': () => $('.goal-page .react-flow__node'),
    '/analytics': () => $('.anl-header') && $('.chc-chart canvas') && !$('.loading'),
  };

  const type = (input, text) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };

  const visit = async (path) => {
    const link = [...document.querySelectorAll(`a[href="${path}"]:not([target])`)].find((a) => a.offsetParent !== null);
    if (!link) throw new Error('no visible link to ' + path);
    const started = performance.now();
    link.click();
    await until(PAGES[path], path);
    await painted();
    return performance.now() - started;
  };

  // Inside the shell the window is fitted to the card: the first resize after
  // start, drawn, is when the card stands at its final size.
  if (window.__ORVANE_IPC__) {
    window.addEventListener(
      'resize',
      () => painted().then(() => report({ event: 'fitted', at: performance.now() })),
      { once: true },
    );
  }

  const run = async () => {
    await until(() => $('.login-card'), 'the sign-in card', 60000);
    await painted();
    report({ event: 'painted', at: performance.now() });
    const card = $('.login-card').getBoundingClientRect();
    report({ event: 'card', width: Math.ceil(card.width), height: Math.ceil(card.height) });

    type($('#login-account'), window.BENCH_ACCOUNT.user_code);
    type($('#login-password'), window.BENCH_ACCOUNT.password);
    $('.login-card button[type="submit"]').click();
    await until(PAGES['/'], 'the home page after signing in');
    await painted();
    report({ event: 'signed-in' });

    for (let tour = 1; tour <= window.BENCH_TOURS; tour++) {
      for (const path of ['/goal-map', '/analytics', '/']) {
        report({ event: 'page', tour, path, ms: await visit(path) });
      }
      await sleep(1500);
      report({ event: 'tour', tour });
      await sleep(1500); // the bench reads memory meanwhile
    }
  };
  run().catch((error) => report({ event: 'error', message: String(error && error.message) }));
})();
