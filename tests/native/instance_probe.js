// Hides the main window once its page is up, so that the test can see a later
// start bring it back.
(async () => {
  if (location.protocol !== 'orvane:') return;
  await window.__ORVANE_IPC__.invoke('plugin:window|hide');
  report({ step: 'hidden' });
})();
