// Takes the main frame away from the application's origin to about:blank
// (WebKit itself stops data: and blob: pages there), in two ways, one per
// page load, and reports where each load ended up.
(() => {
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  if (location.protocol !== 'orvane:') {
    report({ step: 'away', href: location.href });
    return;
  }
  const targets = [
    () => { location.href = 'about:blank'; },
    () => { window.open('about:blank#elsewhere', '_self'); },
  ];
  const done = Number(sessionStorage.getItem('navigation-probe') || '0');
  report({ step: 'page', done, origin: location.origin, bridge: typeof window.__ORVANE_IPC__ });
  if (done < targets.length) {
    sessionStorage.setItem('navigation-probe', String(done + 1));
    targets[done]();
    return;
  }
  window.__ORVANE_IPC__.invoke('platform_os').then(
    (ok) => report({ step: 'answers', answer: { ok } }),
    (error) => report({ step: 'answers', answer: { error } }));
})();
