// What a hostile page's floods do to the shell: 100,000 event listens, 10,000
// downloads from an address that refuses, then 100 windows. Each flood reports
// how its calls were answered; the runner samples the process tree meanwhile.
(async () => {
  const ipc = window.__ORVANE_IPC__;
  if (ipc.windowLabel !== 'main' || window.__flooded) return;
  window.__flooded = true;
  const report = (value) => console.log('ORVANE-BENCH ' + JSON.stringify(value));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // Answers by kind: "ok", the refusal of a call past the bound, any other error.
  const flood = async (name, count, call) => {
    const counts = { ok: 0, refused: 0, error: 0 };
    const start = performance.now();
    await Promise.all(Array.from({ length: count }, (_, i) => call(i).then(
      () => { counts.ok += 1; },
      (e) => { counts[String(e).startsWith('IPC call refused') ? 'refused' : 'error'] += 1; })));
    report({ step: name, count, ...counts, ms: Math.round(performance.now() - start) });
  };
  await flood('listen', 100000, () => ipc.invoke('plugin:event|listen', { event: 'flood' }));
  await flood('update_download', 10000, () => ipc.invoke('update_download', { url: 'http://127.0.0.1:9/x.exe' }));
  await flood('windows', 100, (i) => ipc.invoke('plugin:webview|create_webview_window',
    { label: 'w' + i, width: 300, height: 200 }));
  await sleep(5000);
  report({ step: 'windows-open', open: (await ipc.invoke('plugin:window|get_all_windows')).length });
  for (const label of await ipc.invoke('plugin:window|get_all_windows')) {
    if (label !== 'main') await ipc.invoke('plugin:window|close', { label });
  }
  report({ step: 'windows-closed' });
})();
