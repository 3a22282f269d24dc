// Drives the update card of the "我的" page in the real front end: signs in with
// the token the test hands over, fails a first download (the installer is not
// published yet), checks again until the next version is offered, then updates.
// Reports what the card shows; the shell ends once the installer starts.
(() => {
  const TOKEN_KEY = 'novaquill.dash.token';
  if (!localStorage.getItem(TOKEN_KEY) || location.pathname !== '/profile') {
    localStorage.setItem(TOKEN_KEY, window.ORVANE_UPDATE_TOKEN);
    location.replace('/profile');
    return;
  }
  const card = () => document.querySelector('.update-card');
  const button = (name) => [...(card()?.querySelectorAll('button') ?? [])].find((b) => b.textContent === name);
  const text = () => card()?.textContent ?? '';
  const seen = new Set();
  let lastCheck = 0;
  let stage = 'first-offer';

  // Every percentage the card renders during the download, as it renders it.
  new MutationObserver(() => {
    const shown = /下载中… (\d+)%/.exec(text());
    if (stage === 'updating' && shown && !seen.has(shown[1])) {
      seen.add(shown[1]);
      report({ step: 'progress', pct: Number(shown[1]) });
    }
  }).observe(document.body, { subtree: true, childList: true, characterData: true });

  const step = () => {
    if (stage === 'first-offer' && text().includes('发现新版本 v9.9.9')) {
      report({ step: 'offer', card: text() });
      button('立即更新').click();
      stage = 'first-failure';
    } else if (stage === 'first-failure' && text().includes('下载失败')) {
      report({ step: 'failed', card: text() });
      stage = 'second-offer';
    } else if (stage === 'second-offer') {
      if (text().includes('发现新版本 v9.9.10')) {
        stage = 'updating';
        button('立即更新').click();
      } else if (Date.now() - lastCheck > 500 && button('检查更新')) {
        lastCheck = Date.now();
        button('检查更新').click();
      }
    } else if (stage === 'updating' && /启动安装程序失败|下载失败|下载中断|下载请求失败/.test(text())) {
      return report({ step: 'update-failed', card: text() });
    }
    setTimeout(step, 20);
  };
  step();
})();
