// Runs in every window of the focus-card test. The main window signs in through
// the REST API, runs a focus period on the focus timer (pause, resume, finish)
// and waits at each step for what the card window shows; the card window
// publishes what it shows. Reports go to the Python side as console lines.
(() => {
  const ipc = window.__ORVANE_IPC__;
  const planned = window.ORVANE_FOCUS_MINUTES;

  // Resolves with check's first true answer; the test ends a wait that never does.
  const waitFor = (check) =>
    new Promise((resolve) => {
      const look = async () => {
        let value = null;
        try {
          value = await check();
        } catch (error) {
          value = null;
        }
        if (value) resolve(value);
        else setTimeout(look, 50);
      };
      look();
    });
  const fail = (error) =>
    report({ step: 'error', window: ipc.windowLabel, error: String(error) + '\n' + ((error && error.stack) || '') });
  const handle = () => waitFor(() => window.ORVANE_FOCUS_TEST);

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
    const cardShows = (from, accept) => waitFor(() => shown.slice(from).find(accept));
    const windows = () => ipc.invoke('plugin:window|get_all_windows');
    // The period's own label and icon (so its payload arrived), no pause, and a clock
    // counting down inside the period, however long the machine took to get here.
    const seconds = (clock) => {
      const [minutes, rest] = clock.split(':').map(Number);
      return minutes * 60 + rest;
    };
    const running = (state) =>
      state.label === '原生专注' && state.icon === '🧪' && state.badges.length === 0 &&
      /^\d\d:\d\d$/.test(state.clock) && seconds(state.clock) > 0 && seconds(state.clock) <= planned * 60;

    timer.setPlannedMinutes(planned);
    timer.openSetup({ kind: 'free', title: '原生专注', icon: '🧪' });
    timer.start();
    const first = await cardShows(0, running);
    report({
      step: 'card-running',
      shown: first,
      windows: await windows(),
      onTop: await ipc.invoke('plugin:window|is_always_on_top', { label: 'focus-card' }),
    });

    let mark = shown.length;
    timer.togglePause();
    const paused = await cardShows(mark, (state) => state.badges.includes('暂停'));
    report({ step: 'card-paused', shown: paused, state: timer.getState() });

    // The test closes the card window as a user would; the period goes on.
    await waitFor(async () => !(await windows()).includes('focus-card'));
    report({ step: 'card-closed', phase: timer.getState().phase });

    mark = shown.length;
    timer.togglePause();
    const reopened = await cardShows(mark, running);
    report({ step: 'card-reopened', shown: reopened, windows: await windows() });

    // The test looks at the new card and then closes it too; one more pause and
    // resume opens the card that the save closes.
    await waitFor(async () => !(await windows()).includes('focus-card'));
    timer.togglePause();
    mark = shown.length;
    timer.togglePause();
    await cardShows(mark, running);
    timer.finishEarly();
    const finished = await waitFor(() => {
      const state = timer.getState();
      return state.phase === 'finished' ? state : null;
    });
    const left = await waitFor(async () => {
      const labels = await windows();
      return labels.includes('focus-card') ? null : labels;
    });
    report({ step: 'saved', result: finished.result, windows: left, pending: Object.keys(localStorage).filter((key) => key.startsWith('novaquill.focus.pending')) });
  }

  if (!ipc) report({ step: 'error', error: 'no bridge' });
  else if (ipc.windowLabel === 'focus-card') card().catch(fail);
  else main().catch(fail);
})();
