// Runs in every window of the focus-card test. The main window signs in through
// the REST API, runs a focus period on the focus timer (pause, resume, finish)
// and waits at each step for what the card window shows; the card window
// publishes what it shows. Reports go to the Python side as console lines.
(() => {
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  const ipc = window.__ORVANE_IPC__;
  const TIMEOUT_MS = 90000;

  const waitFor = (check, what) =>
    new Promise((resolve, reject) => {
      const started = Date.now();
      const look = async () => {
        let value = null;
        try {
          value = await check();
        } catch (error) {
          value = null;
        }
        if (value) resolve(value);
        else if (Date.now() - started > TIMEOUT_MS) reject(new Error('no ' + what + ' in time'));
        else setTimeout(look, 50);
      };
      look();
    });
  const fail = (error) => report({ step: 'error', window: ipc.windowLabel, error: String((error && error.stack) || error) });
  const handle = () => waitFor(() => window.ORVANE_FOCUS_TEST, 'focus timer handle');

  const text = (root, selector) => {
    const node = root.querySelector(selector);
    return node ? node.textContent : null;
  };

  async function card() {
    const test = await handle();
    let last = '';
    setInterval(() => {
      const root = document.querySelector('.focus-card');
      if (!root) return;
      const shown = {
        label: text(root, '.focus-card-label'),
        icon: text(root, '.focus-card-icon'),
        badges: [...root.querySelectorAll('.focus-card-badge')].map((badge) => badge.textContent),
        clock: text(root, '.focus-card-clock'),
        pin: text(root, '.focus-card-tool'),
      };
      const key = JSON.stringify(shown);
      if (key === last) return;
      last = key;
      test.emit('probe:card', shown).catch(() => {});
    }, 100);
  }

  async function main() {
    const test = await handle();
    const timer = test.focusSession;
    const account = window.ORVANE_FOCUS_ACCOUNT;
    const login = await fetch(window.ORVANE_FOCUS_API + '/auth/login', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ login: account.user_code, password: account.password }),
    }).then((answer) => answer.json());
    localStorage.setItem('novaquill.dash.token', login.access_token);

    const shown = [];
    await test.listen('probe:card', (state) => shown.push(state));
    // The first card state at or after `from` that passes `accept`.
    const cardShows = (from, accept, what) => waitFor(() => shown.slice(from).find(accept), what);
    const windows = () => ipc.invoke('plugin:window|get_all_windows');
    const running = (state) =>
      state.label === '原生专注' && state.icon === '🧪' && state.badges.length === 0 && /^0[45]:\d\d$/.test(state.clock);

    timer.setPlannedMinutes(5);
    timer.openSetup({ kind: 'free', title: '原生专注', icon: '🧪' });
    timer.start();
    const first = await cardShows(0, running, 'running card');
    report({
      step: 'card-running',
      shown: first,
      windows: await windows(),
      onTop: await ipc.invoke('plugin:window|is_always_on_top', { label: 'focus-card' }),
    });

    let mark = shown.length;
    timer.togglePause();
    const paused = await cardShows(mark, (state) => state.badges.includes('暂停'), 'paused card');
    const frozen = timer.getState();
    report({ step: 'card-paused', shown: paused, phase: frozen.phase });

    // The test closes the card window as a user would; the period goes on.
    await waitFor(async () => !(await windows()).includes('focus-card'), 'card closed by the user');
    report({ step: 'card-closed', phase: timer.getState().phase });

    mark = shown.length;
    timer.togglePause();
    const reopened = await cardShows(mark, running, 'card opened again on resume');
    report({ step: 'card-reopened', shown: reopened, windows: await windows() });

    // The test looks at the new card and then closes it too; one more pause and
    // resume opens the card that the save closes.
    await waitFor(async () => !(await windows()).includes('focus-card'), 'reopened card closed by the user');
    timer.togglePause();
    mark = shown.length;
    timer.togglePause();
    await cardShows(mark, running, 'card opened for the save');
    timer.finishEarly();
    const finished = await waitFor(() => {
      const state = timer.getState();
      return state.phase === 'finished' ? state : null;
    }, 'finished period');
    const left = await waitFor(async () => {
      const labels = await windows();
      return labels.includes('focus-card') ? null : labels;
    }, 'card closed after the save');
    report({ step: 'saved', result: finished.result, windows: left, pending: Object.keys(localStorage).filter((key) => key.startsWith('novaquill.focus.pending')) });
  }

  if (!ipc) report({ step: 'error', error: 'no bridge' });
  else if (ipc.windowLabel === 'focus-card') card().catch(fail);
  else main().catch(fail);
})();
