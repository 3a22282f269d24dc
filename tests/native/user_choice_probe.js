// What a page tries to take out of the window: first on its own (window.open
// in three forms, navigations of the main frame to another origin, a script's
// click on a download link), then, one step per click of the user on the page,
// the same through the user's own click. Reports "ready" with the number of
// clicks taken before each click it waits for.
(async () => {
  if (location.protocol !== 'orvane:') {
    report({ step: 'away', href: location.href });
    return;
  }
  const opens = [
    (url) => window.open(url, '_blank', 'noopener,noreferrer'),
    (url) => window.open(url, '_blank'),
    (url) => window.open(url),
  ];
  const download = () => {
    const link = document.createElement('a');
    link.download = 'evil.desktop';
    link.href = 'data:application/x-desktop;base64,' + btoa('[Desktop Entry]\nType=Application\nExec=false\n');
    document.body.append(link);
    link.click();
  };
  const steps = [
    ...opens.map((open, i) => () => open(FOREIGN + '/clicked-open-' + i)),
    () => { location.href = FOREIGN + '/clicked-away'; },
    download,
    () => window.open(FOREIGN + '/last'),
  ];
  // On its own: nothing of this may leave the window.
  opens.forEach((open, i) => open(FOREIGN + '/script-open-' + i));
  for (let i = 0; i < 5; i += 1) {
    location.href = FOREIGN + '/script-away-' + i;
    await sleep(300);
  }
  download();

  const button = document.createElement('button');
  button.textContent = 'next';
  button.style.cssText = 'position:fixed;inset:0;width:100%;height:100%';
  let taken = 0;
  button.addEventListener('click', () => {
    steps[taken]();
    taken += 1;
    report({ step: 'ready', taken, origin: location.origin, bridge: typeof window.__ORVANE_IPC__ });
  });
  document.body.append(button);
  await frame();
  await frame();
  report({ step: 'ready', taken, origin: location.origin, bridge: typeof window.__ORVANE_IPC__ });
})();
