// Signs in through the sign-in card, then opens every route of the frame in
// turn as a user would (a client-side navigation) and reports, per route,
// whether the page's own content appeared, whether its first chart, map or
// list drew, and every uncaught error and unhandled rejection of the page.
(() => {
  const account = window.ORVANE_SIGNIN_ACCOUNT;
  const routes = window.ORVANE_ROUTES;
  const failures = [];
  window.addEventListener('error', (event) => failures.push('error: ' + (event.error?.stack || event.message)));
  window.addEventListener('unhandledrejection', (event) =>
    failures.push('unhandled rejection: ' + (event.reason?.stack || String(event.reason))),
  );

  // The first true answer of test; the driver ends a wait that never gets one.
  const valueOnceThere = async (test) => {
    for (;;) {
      const value = test();
      if (value) return value;
      await sleep(50);
    }
  };
  const main = () => document.querySelector('main.content');
  const all = (selector) => [...(main()?.querySelectorAll(selector) ?? [])];

  const painted = (canvas) => {
    if (canvas.width === 0 || canvas.height === 0) return false;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) return true;
    return false;
  };
  const rows = (selector) => all(selector).filter((row) => row.getBoundingClientRect().height > 0).length;
  // A list's or page's own words for "nothing here yet" (not its loading line).
  const emptyState = (scope = '') =>
    all(`${scope} :is(.async-state--empty, .empty, .today-welcome)`).some((e) => !e.textContent.includes('加载中'));
  // Rows of a list, or "empty" when the list shows its own empty state.
  const rowsOrEmpty = (scope, row) => rows(scope + ' ' + row) > 0 || (emptyState(scope) && 'empty');
  const shown = (selector) => all(selector).length > 0;
  // A chart drew, or the page shows its own empty period instead of charts.
  const chartsOrEmpty = () =>
    all('.chc-root canvas').some(painted) || (!shown('.chc-root') && shown('.async-state--empty') && 'empty');
  const tabRows = () => rowsOrEmpty('[role="tabpanel"]', ':is(li, .ent-item, .swipe-row)');

  // Per route: the page's own content, and what its first chart, map or list
  // drew ("empty" when the page shows its own empty state instead).
  const pages = {
    '/': { content: '.stat, .today-welcome', drawn: () => all('canvas').some(painted) || (shown('.today-welcome') && 'empty') },
    '/goal-map': {
      content: '.goal-view-switch',
      drawn: () => {
        const cards = all('.react-flow__node-goal, .react-flow__node-wish');
        if (cards.length === 0) return emptyState() && 'empty';
        const spots = new Set(cards.map((card) => card.style.transform.replace(/\s/g, '')));
        return !document.querySelector('.gmf-overlay') && spots.size === cards.length;
      },
    },
    '/profile': { content: '[role="tabpanel"]', drawn: tabRows },
    '/analytics': { content: '.chc-root, .async-state--empty', drawn: chartsOrEmpty },
    '/emotion': { content: '.chc-root, .async-state--empty', drawn: chartsOrEmpty },
    // The full map is an online script that cannot load here: the page says
    // so in its own words, next to the list of routes.
    '/routes': {
      content: '.route-list',
      drawn: () => {
        const first = all('.route-list .route-item')[0];
        if (!first) return emptyState('.route-list') && 'empty';
        const mapButton = [...first.querySelectorAll('button')].find((b) => b.textContent.trim() === '地图');
        if (mapButton && !first.dataset.probed) {
          first.dataset.probed = '1';
          mapButton.click();
        }
        const alert = main().querySelector('[role="alert"]');
        return alert && alert.textContent.includes('地图未配置') && 'offline map: ' + alert.textContent.trim();
      },
    },
    '/admin': { content: '.admin-tabs, [role="tablist"]', drawn: () => rows('tbody tr') > 0 },
    '/account': { content: '.account-name', drawn: () => rows('.ach-grid .stat') > 0 },
  };

  // The page's font stack draws the mood faces in colour and the digits with
  // the text font.
  const fontCheck = () => {
    const stack = getComputedStyle(document.body).fontFamily;
    const context = (font) => {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 48;
      const g = canvas.getContext('2d');
      g.font = '32px ' + font;
      return g;
    };
    const coloured = (emoji) => {
      const g = context(stack);
      g.textBaseline = 'top';
      g.fillText(emoji, 4, 4);
      const d = g.getImageData(0, 0, 48, 48).data;
      for (let i = 0; i < d.length; i += 4) {
        if (d[i + 3] > 0 && (Math.abs(d[i] - d[i + 1]) > 30 || Math.abs(d[i] - d[i + 2]) > 30)) return true;
      }
      return false;
    };
    const digits = (font) => context(font).measureText('0123456789 #*').width;
    return { colourMoods: ['😖', '😕', '😐', '🙂', '😄'].filter(coloured).length,
             digitsAsText: digits(stack) === digits('sans-serif') };
  };

  const visit = async (path) => {
    const before = failures.length;
    report({ visiting: path }); // what the page was at, should the tour hang
    history.pushState(null, '', path);
    window.dispatchEvent(new PopStateEvent('popstate'));
    const page = pages[path.split('?')[0]];
    const content = page ? await valueOnceThere(() => all(page.content).length > 0) : false;
    const drawn = content ? await valueOnceThere(page.drawn) : false;
    const title = document.querySelector('.topbar h1')?.textContent ?? null;
    const failed = all('.async-state--error').map((e) => e.textContent.trim());
    return { path, shown: location.pathname + location.search, title, content, drawn, failed,
             errors: failures.slice(before) };
  };

  let signingIn = false;
  const start = async () => {
    const card = await valueOnceThere(() => document.querySelector('.login-card, .topbar h1'));
    if (card?.classList.contains('login-card') && !signingIn) {
      signingIn = true;
      type(document.getElementById('login-account'), account.user_code);
      type(document.getElementById('login-password'), account.password);
      card.querySelector('button[type="submit"]').click();
    }
    await valueOnceThere(() => document.querySelector('.topbar h1'));
    const visits = [];
    for (const path of routes) visits.push(await visit(path));
    report({ tour: visits, fonts: fontCheck(), errors: failures });
  };
  start();
})();
