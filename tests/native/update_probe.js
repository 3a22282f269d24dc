// Downloads an installer from the test's loopback server through the shell,
// collecting the "update-progress" events, then starts it. __INSTALLER_URL__
// is replaced by the test.
(async () => {
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  const ipc = window.__ORVANE_IPC__;
  if (!ipc) {
    report({ step: 'no-bridge' });
    return;
  }
  const events = [];
  let wake = () => {};
  ipc.setEventSink((event, payload) => {
    if (event === 'update-progress') events.push(payload);
    wake();
  });
  // The answer may overtake the last events: wait for the last piece's and the final one.
  const bothFinalEvents = () => new Promise((resolve) => {
    const look = () => (events.filter((e) => e.pct === 100).length >= 2 ? resolve() : (wake = look));
    look();
  });
  const call = (cmd, args) => ipc.invoke(cmd, args).then((ok) => ({ ok }), (error) => ({ error }));

  await call('plugin:event|listen', { event: 'update-progress' });
  const refused = await call('update_install', { path: '/bin/true' });
  const download = await call('update_download', { url: '__INSTALLER_URL__', total: null });
  if (download.ok) await bothFinalEvents();
  report({ step: 'downloaded', refused, download, events });
  if (download.ok) report({ step: 'install', answer: await call('update_install', { path: download.ok }) });
})();
