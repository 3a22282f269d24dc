// Takes the main frame to another origin in each of the test's WAYS, one after
// the other: with CLICKED, one way per click of the user on the page (the test
// clicks once the page reports "ready"); without, on its own, each after the
// last. First a frame of that origin must show inside the page. A load of the
// application's page resumes where it was, so a window that lost its page
// reports "page" again; any other document in the top frame reports "away".
(async () => {
  if (location.protocol !== 'orvane:') {
    report({ step: 'away', href: location.href });
    return;
  }
  const done = Number(sessionStorage.getItem('leave-origin') || '0');
  report({ step: 'page', done });
  const framed = new Promise((resolve) => {
    window.addEventListener('message', (event) => {
      if (event.origin === FOREIGN && event.data === 'frame-shown') resolve();
    });
  });
  const foreignFrame = document.createElement('iframe');
  foreignFrame.src = FOREIGN + '/frame';
  document.body.append(foreignFrame);
  await framed;
  report({ step: 'framed' });

  const go = ({ how, address }) => {
    if (how === 'href') {
      location.href = address;
      return;
    }
    const form = document.createElement('form');
    form.method = 'POST';
    form.action = address;
    form.target = '_top';
    const field = document.createElement('input');
    field.name = 'q';
    field.value = '1';
    form.append(field);
    document.body.append(form);
    form.submit();
  };
  const next = () => {
    const i = Number(sessionStorage.getItem('leave-origin') || '0');
    sessionStorage.setItem('leave-origin', String(i + 1));
    go(WAYS[i]);
  };
  const finished = () => report({ step: 'done', origin: location.origin, bridge: typeof window.__ORVANE_IPC__ });
  const button = document.createElement('button');
  button.textContent = 'leave';
  button.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;opacity:0.5';
  if (!CLICKED) {
    for (let i = done; i < WAYS.length; i += 1) {
      next();
      await sleep(300);
    }
    finished();
    // Then the user takes the last way once more.
    button.addEventListener('click', () => go(WAYS[WAYS.length - 1]));
    document.body.append(button);
    await frame();
    report({ step: 'ready', done: WAYS.length });
    return;
  }
  // A count asked for as a navigation starts may be cancelled with it: ask again.
  const opened = () => fetch(FOREIGN + '/opened').then((r) => r.json()).then((r) => r.count, () => -1);
  button.addEventListener('click', next);
  document.body.append(button);
  await frame();
  for (let i = done; i < WAYS.length; i += 1) {
    report({ step: 'ready', done: i });
    while ((await opened()) < i + 1) await sleep(50);
  }
  finished();
})();
