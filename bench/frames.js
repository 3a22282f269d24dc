// The page side of bench/frames_bench.py, injected at document end: signs in,
// waits for the bench to size the window, then drives each asked scenario one
// step per animation frame and reports every frame's time. Scenarios:
//   pan       drag the goal map's pane, one mouse move per frame
//   plans     scroll the "我的" page's plans tab, one scroll step per frame
//   analytics scroll the analytics page, one scroll step per frame
//   goallist  scroll the goal page's list view, one scroll step per frame
//   admin     scroll the administrators' template table, one scroll step per frame
//   sheet     open and close the home page's check-in sheet, one per frame
// Each scenario runs a short unmeasured pass, then once as the page is, then
// once per paint cost in window.BENCH_STRIP with that cost removed by a style sheet.
// The bench sets window.BENCH_ACCOUNT, BENCH_SCENARIOS, BENCH_STRIP, BENCH_FRAMES, BENCH_SHOTS.
// Reports lines "ORVANE-BENCH {json}".
(() => {
  const WARM_UP_FRAMES = 30;
  const report = (value) => console.log('ORVANE-BENCH ' + JSON.stringify(value));
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const $ = (selector) => document.querySelector(selector);
  const until = async (ready, what, limit = 60000) => {
    const started = performance.now();
    while (!ready()) {
      if (performance.now() - started > limit) {
        throw new Error('timed out waiting for ' + what + ' at ' + location.pathname + ' (' + innerWidth + 'x' + innerHeight + ')');
      }
      await sleep(20);
    }
  };

  // Each paint cost, and the style sheet that takes it out of every frame.
  const STRIP = {
    shadows: '*, *::before, *::after { box-shadow: none !important; text-shadow: none !important; }',
    filters: '*, *::before, *::after { filter: none !important; backdrop-filter: none !important; }',
    gradients: '*, *::before, *::after { background-image: none !important; }',
    svg: 'svg { visibility: hidden !important; }',
    text: '*, *::before, *::after { color: transparent !important; -webkit-text-fill-color: transparent !important; }',
    radii: '*, *::before, *::after { border-radius: 0 !important; }',
    dimming: '.modal-overlay { background: transparent !important; }',
    dots: '.react-flow__background { visibility: hidden !important; }',
    edges: '.react-flow__edges { visibility: hidden !important; }',
    // Not a removal: the map's viewport and the content area on layers of their own,
    // moved rather than redrawn where the engine composites. The content area's hint is
    // opacity: WebKit gives a box a layer for it (not for scroll-position), and unlike a
    // transform it leaves the viewport the containing block of the page's fixed dialogs.
    layers: '.react-flow__viewport { will-change: transform; } .content { will-change: opacity; }',
    // Nor this: the shadows of the other look, the shell's sharp rings where the page has
    // the browsers' blurs and the blurs in the shell, read from the page's own style sheet.
    shadowswap: () => {
      const root = document.documentElement;
      root.classList.toggle('desktop-shell');
      const style = getComputedStyle(root);
      const tokens = ['--shadow', '--shadow-sm'].map((token) => `${token}: ${style.getPropertyValue(token)} !important;`);
      root.classList.toggle('desktop-shell');
      return `:root { ${tokens.join(' ')} }`;
    },
  };

  const type = (input, text) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };

  const go = async (path, ready) => {
    const link = [...document.querySelectorAll(`a[href="${path}"]:not([target])`)].find((a) => a.offsetParent !== null);
    if (link) link.click();
    else {
      history.pushState(null, '', path);
      dispatchEvent(new PopStateEvent('popstate'));
    }
    await until(ready, path);
    await sleep(1500); // late requests, layout and the first paints settle
  };

  // Runs step(i) in each of `count` animation frames; answers the frame times in ms.
  const frames = async (count, step) => {
    const stamps = [];
    for (let i = 0; i <= count; i++) {
      await new Promise((resolve) =>
        requestAnimationFrame((at) => {
          stamps.push(at);
          if (i < count) step(i);
          resolve();
        }),
      );
    }
    return stamps.slice(1).map((at, i) => at - stamps[i]);
  };

  const mouse = (target, kind, x, y) =>
    target.dispatchEvent(new MouseEvent(kind, { bubbles: true, cancelable: true, view: window, clientX: x, clientY: y, button: 0, buttons: kind === 'mouseup' ? 0 : 1 }));

  const viewportTransform = () => $('.react-flow__viewport').style.transform;

  const SCENARIOS = {
    pan: {
      enter: () => go('/goal-map', () => $('.goal-page .react-flow__node') && !$('.gmf-overlay')),
      run: async (count) => {
        const pane = $('.react-flow__pane');
        const box = pane.getBoundingClientRect();
        const x0 = box.left + box.width / 2;
        const y0 = box.top + box.height / 2;
        const before = viewportTransform();
        mouse(pane, 'mousedown', x0, y0);
        const times = await frames(count, (i) => {
          const x = x0 + 240 * Math.sin((i + 1) / 12);
          const y = y0 + 120 * Math.sin((i + 1) / 19);
          mouse(window, 'mousemove', x, y);
        });
        mouse(window, 'mouseup', x0, y0);
        if (viewportTransform() === before) throw new Error('the map did not move');
        return times;
      },
    },
    plans: {
      enter: () => go('/profile', () => $('[role="tab"]')).then(async () => {
        const tab = [...document.querySelectorAll('[role="tab"]')].find((t) => t.textContent.includes('计划'));
        tab.click();
        await sleep(1500);
      }),
      run: (count) => scroll(count),
    },
    analytics: {
      enter: () => go('/analytics', () => $('.anl-header') && $('.chc-chart canvas') && !$('.loading')),
      run: (count) => scroll(count),
    },
    goallist: {
      enter: () => go('/goal-map', () => $('.goal-page .react-flow__node') && !$('.gmf-overlay')).then(async () => {
        [...document.querySelectorAll('.goal-view-switch button')].find((b) => b.textContent.includes('列表')).click();
        await until(() => $('.goal-page:not(.goal-page--map)') && !$('.react-flow'), 'the list view');
        await sleep(1500);
      }),
      run: (count) => scroll(count),
    },
    admin: {
      enter: () => go('/admin', () => $('.adm-table tbody tr') && !$('.loading')),
      run: (count) => scroll(count),
    },
    sheet: {
      enter: () => go('/', () => $('.habit-row') || $('[title="切换到待打卡明细"]')).then(async () => {
        const flip = $('[title="切换到待打卡明细"]');
        if (flip) flip.click();
        await until(() => $('.habit-row'), 'a habit row');
        await sleep(500);
      }),
      run: (count) =>
        frames(count, (i) => {
          if (i % 2 === 0) $('.habit-row').click();
          else {
            const overlay = $('.bottom-sheet-overlay');
            if (!overlay) throw new Error('the sheet did not open');
            mouse(overlay, 'mousedown', 2, 2);
            mouse(overlay, 'click', 2, 2);
          }
        }),
    },
  };

  // The element that scrolls the page: the tallest scrolling box.
  const scroller = () => {
    const all = [document.scrollingElement, ...document.querySelectorAll('*')];
    const scrolling = all.filter((el) => {
      if (!el || el.scrollHeight - el.clientHeight < 200) return false;
      if (el === document.scrollingElement) return true;
      return /(auto|scroll)/.test(getComputedStyle(el).overflowY);
    });
    scrolling.sort((a, b) => b.clientHeight * b.clientWidth - a.clientHeight * a.clientWidth);
    if (!scrolling.length) throw new Error('nothing to scroll at ' + location.pathname);
    return scrolling[0];
  };

  const scroll = async (count) => {
    const el = scroller();
    const room = el.scrollHeight - el.clientHeight;
    el.scrollTop = 0;
    await frame();
    const times = await frames(count, (i) => {
      // Down and back up at 24 px a frame (a wheel notch over a few frames).
      const span = Math.min(room, 24 * 40);
      const at = (i + 1) * 24 % (2 * span);
      el.scrollTop = at <= span ? at : 2 * span - at;
    });
    return times;
  };

  const summary = (times) => {
    const sorted = [...times].sort((a, b) => a - b);
    const total = times.reduce((a, b) => a + b, 0);
    return { fps: (1000 * times.length) / total, p95: sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))] };
  };

  const run = async () => {
    await until(() => $('.login-card'), 'the sign-in card');
    type($('#login-account'), window.BENCH_ACCOUNT.user_code);
    type($('#login-password'), window.BENCH_ACCOUNT.password);
    $('.login-card button[type="submit"]').click();
    await until(() => $('.stat--primary, .today-welcome, .today-compact'), 'the home page after signing in');
    report({ event: 'signed-in' });
    // The bench sizes the window now, and again while the page is not at the size.
    const sized = () => innerWidth === window.BENCH_WIDTH && innerHeight === window.BENCH_HEIGHT;
    let told = '';
    for (let tries = 0; !sized(); tries++) {
      if (tries === 40) throw new Error('the window did not get the size asked (' + innerWidth + 'x' + innerHeight + ')');
      await sleep(250);
      const size = innerWidth + 'x' + innerHeight;
      if (!sized() && size !== told) report({ event: 'size', width: innerWidth, height: innerHeight });
      told = size;
    }
    report({ event: 'sized' });
    await sleep(500);
    for (const name of window.BENCH_SCENARIOS) {
      const scenario = SCENARIOS[name];
      await scenario.enter();
      if (window.BENCH_SHOTS) {
        report({ event: 'shot', scenario: name });
        await sleep(3000); // the bench takes a picture of the screen meanwhile
      }
      // One unmeasured pass first: the first pass over a freshly entered page ran
      // slowest in the shell, which put the page as it is behind every removal.
      await scenario.run(WARM_UP_FRAMES);
      await sleep(300);
      for (const strip of ['', ...window.BENCH_STRIP]) {
        const style = document.createElement('style');
        const removal = STRIP[strip] || '';
        style.textContent = typeof removal === 'function' ? removal() : removal;
        document.head.append(style);
        await frame();
        await frame();
        // The bench reads the processor time of the program before and after.
        report({ event: 'begin' });
        await sleep(1000);
        const times = await scenario.run(window.BENCH_FRAMES);
        report({ event: 'end' });
        await sleep(1000);
        style.remove();
        report({ event: 'frames', scenario: name, strip: strip || 'none', ...summary(times), width: innerWidth, height: innerHeight });
        await sleep(300);
      }
    }
    report({ event: 'done' });
  };
  run().catch((error) => report({ event: 'error', message: String(error && error.message) }));
})();
