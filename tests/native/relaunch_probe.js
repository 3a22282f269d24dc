// In the main window: reports what its storage holds for the signed-in user
// (and stores it the first time), then opens a second window. In that window:
// counts on, reporting each tick, whatever happens to the main window.
(async () => {
  if (location.protocol !== 'orvane:') return;
  const ipc = window.__ORVANE_IPC__;
  if (ipc.windowLabel === 'focus-card') {
    for (let n = 1; ; n += 1) {
      report({ step: 'tick', n });
      await sleep(200);
    }
  }
  const stored = localStorage.getItem('signed-in');
  localStorage.setItem('signed-in', 'user-1');
  const open = await ipc.invoke('plugin:window|get_all_windows');
  if (!open.includes('focus-card')) {
    await ipc.invoke('plugin:webview|create_webview_window', { label: 'focus-card', width: 224, height: 134 });
  }
  report({ step: 'main', stored });
})();
