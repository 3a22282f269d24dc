// Signs in, opens the routes page, shows the first route's preview and
// reports the box of its "新页面打开 ↗" button (viewport pixels) for the
// driver to click, and the share link it opens.
(async () => {
  if (location.protocol !== 'orvane:' || window.__ORVANE_IPC__.windowLabel !== 'main') return;
  const once = async (find) => {
    for (;;) {
      const found = find();
      if (found) return found;
      await sleep(50);
    }
  };
  const card = await once(() => document.querySelector('.login-card, .topbar h1'));
  if (card.classList.contains('login-card')) {
    type(document.getElementById('login-account'), ORVANE_ACCOUNT.user_code);
    type(document.getElementById('login-password'), ORVANE_ACCOUNT.password);
    card.querySelector('button[type="submit"]').click();
  }
  await once(() => document.querySelector('.topbar h1'));
  history.pushState(null, '', '/routes');
  window.dispatchEvent(new PopStateEvent('popstate'));
  (await once(() => document.querySelector('.route-list .route-item__body'))).click();
  const button = await once(() =>
    [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '新页面打开 ↗'));
  await until(() => true);
  const link = button.parentElement.querySelector('a');
  const windows = await window.__ORVANE_IPC__.invoke('plugin:window|get_all_windows');
  report({ step: 'preview', button: box(button), share: link.href, windows });
})();
