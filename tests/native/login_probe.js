// Reports, once per document, that the sign-in card is shown with its size
// and what the bridge answers to platform_os.
(() => {
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  const check = async () => {
    const card = document.querySelector('.login-card');
    if (!card) {
      setTimeout(check, 50);
      return;
    }
    const box = card.getBoundingClientRect();
    const os = await window.__ORVANE_IPC__.invoke('platform_os', {}).catch((error) => 'error: ' + error);
    report({ page: 'login', card: [Math.ceil(box.width), Math.ceil(box.height)], os });
  };
  check();
})();
