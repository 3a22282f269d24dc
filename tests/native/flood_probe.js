// A page that floods the bridge: calls kept in flight past the bound, a
// hundred thousand event listens, downloads from an address that refuses, and
// windows beyond the application's two. It reports what each call got.
(async () => {
  const ipc = window.__ORVANE_IPC__;
  if (ipc.windowLabel !== 'main' || window.__flooded) return;
  window.__flooded = true;
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  const outcome = (promise) => promise.then((value) => ({ ok: value }), (error) => ({ error }));
  const tally = (outcomes) => {
    const counts = {};
    for (const o of outcomes) {
      const key = JSON.stringify(o);
      counts[key] = (counts[key] || 0) + 1;
    }
    return counts;
  };

  // 300 calls that the shell holds until the test releases them: those past the
  // bound are refused at once, while the others still wait.
  const settled = [];
  let wake = null;
  const holds = Array.from({ length: 300 }, () =>
    outcome(ipc.invoke('test_hold')).then((o) => { settled.push(o); if (wake) wake(); return o; }));
  while (settled.length < 44) await new Promise((resolve) => { wake = resolve; });
  report({ step: 'held', early: tally(settled) });
  report({ step: 'released', all: tally(await Promise.all(holds)) });

  const listens = await Promise.all(Array.from({ length: 100000 }, () =>
    ipc.invoke('plugin:event|listen', { event: 'flood' }).then(() => 'ok', (e) => e)));
  const downloads = await Promise.all(Array.from({ length: 2000 }, () =>
    outcome(ipc.invoke('update_download', { url: 'http://127.0.0.1:9/x.exe' }))));
  report({
    step: 'flood',
    listens: tally(listens),
    // Each download fails, or is refused at once while 256 calls wait.
    downloads: tally(downloads.map((o) => (typeof o.error !== 'string' ? o
      : o.error.startsWith('下载请求失败：') ? 'failed' : o.error))),
    after: await outcome(ipc.invoke('platform_os')),
  });

  const card = await outcome(ipc.invoke('plugin:webview|create_webview_window', { label: 'focus-card', width: 360, height: 200 }));
  const extra = await outcome(ipc.invoke('plugin:webview|create_webview_window', { label: 'extra', width: 360, height: 200 }));
  report({ step: 'windows', card, extra, open: await outcome(ipc.invoke('plugin:window|get_all_windows')) });
})();
