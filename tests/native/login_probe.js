// Reports, once per document, that the sign-in card is shown with its size
// and what the bridge answers to platform_os.
(() => {
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  const started = Date.now();
  const check = async () => {
    const card = document.querySelector('.login-card');
    if (!card) {
      if (Date.now() - started < 60000) setTimeout(check, 50);
      else report({ page: 'timeout', body: document.body.innerText.slice(0, 200) });
      return;
    }
    const box = card.getBoundingClientRect();
    const os = await window.__ORVANE_IPC__.invoke('platform_os', {}).catch((error) => 'error: ' + error);
    report({ page: 'login', card: [Math.ceil(box.width), Math.ceil(box.height)], os });
  };
  check();
})();
