// Takes the main frame to another origin in each of the test's WAYS, one after
// the other, each once the browser has been handed as many addresses as ways
// were taken (the test's server counts them at FOREIGN + "/opened"). First a
// frame of that origin must show inside the page. A load of the application's
// page resumes with the next way, so a window that lost its page reports
// "page" again; any other document in the top frame reports "away".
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
  const frame = document.createElement('iframe');
  frame.src = FOREIGN + '/frame';
  document.body.append(frame);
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
  // A count asked for as a navigation starts may be cancelled with it: ask again.
  const opened = () => fetch(FOREIGN + '/opened').then((r) => r.json()).then((r) => r.count, () => -1);
  for (let i = done; i < WAYS.length; i += 1) {
    sessionStorage.setItem('leave-origin', String(i + 1));
    go(WAYS[i]);
    while ((await opened()) < i + 1) await sleep(50);
  }
  report({ step: 'done', origin: location.origin, bridge: typeof window.__ORVANE_IPC__ });
})();
