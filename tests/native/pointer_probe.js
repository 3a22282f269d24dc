// A drag bar that starts a native window drag on a press, and two attempts to
// leave the application's origin (a new window and a top-level navigation).
(() => {
  const ipc = window.__ORVANE_IPC__;
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  document.body.style.margin = '0';
  const bar = document.createElement('div');
  bar.style.cssText = 'position:fixed;top:0;left:0;right:0;height:40px;background:#446';
  bar.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    ipc.invoke('plugin:window|start_dragging').then(
      () => report({ step: 'drag-started' }),
      (error) => report({ step: 'drag-failed', error }));
  });
  document.body.appendChild(bar);
  const link = document.createElement('a');
  link.href = 'https://example.invalid/new';
  link.target = '_blank';
  link.textContent = 'new window';
  link.style.cssText = 'position:fixed;top:100px;left:100px;width:200px;height:100px;display:block;background:#ccd';
  document.body.appendChild(link);
  const opened = window.open('https://example.invalid/popup');  // no user gesture: blocked
  location.assign('https://example.invalid/away');
  setTimeout(() => report({ step: 'still-here', origin: location.origin, opened: opened === null }), 1000);
})();
