// Runs in every window of the look test. The main window shows the sign-in
// card, signs in through it, opens the analytics page and the goal map, then
// the focus card window; at each stop, once what it shows has stopped moving, it
// reports where the part to look at lies and holds still until the test has
// captured the window.
(() => {
  const ipc = window.__ORVANE_IPC__;
  // How many pixels of the canvas the page itself has painted (not transparent).
  const paintedPixels = (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) count++;
    return count;
  };
  // A checksum of the canvas's pixels: the same while nothing draws on it.
  const pixelSum = (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let sum = 0;
    for (let i = 0; i < data.length; i++) sum = (sum * 31 + data[i]) | 0;
    return sum;
  };
  // Where an element lies and how large the window is: the same once a fitted window and its content stand still.
  const placed = (selector) => JSON.stringify([box($(selector)), window.innerWidth, window.innerHeight]);
  const visit = (path) => [...document.querySelectorAll(`a[href="${path}"]:not([target])`)].find((a) => a.offsetParent).click();

  async function main() {
    await until(() => $('.login-card') && window.innerWidth < 800);
    await still(() => placed('.login-card'));
    await hold({ stop: 'login', card: box($('.login-card')) });

    type($('#login-account'), window.ORVANE_LOOK_ACCOUNT.user_code);
    type($('#login-password'), window.ORVANE_LOOK_ACCOUNT.password);
    $('.login-card button[type="submit"]').click();
    await until(() => $('.topbar') && window.innerWidth === 800);

    visit('/analytics');
    await until(() => $('.anl-header') && $('.chc-chart canvas') && !$('.loading'));
    await still(() => {
      const canvas = $('.chc-chart canvas');
      return canvas ? `${box(canvas)} ${pixelSum(canvas)}` : '';
    }); // the chart's animations have ended
    const chart = $('.chc-chart canvas');
    await hold({ stop: 'chart', box: box(chart), painted: paintedPixels(chart) });

    visit('/goal-map');
    // A card that lies wholly inside the window once the map has fitted its view.
    const inView = () =>
      [...document.querySelectorAll('.goal-page .react-flow__node')].find((node) => {
        const r = node.getBoundingClientRect();
        return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight;
      });
    await until(inView);
    // The view and every card stand still (a fit may be followed by cards admitted a slice a frame).
    await still(() =>
      [$('.react-flow__viewport').style.transform, ...[...document.querySelectorAll('.react-flow__node')].map((n) => n.dataset.id + n.style.transform)].join('|'));
    await hold({ stop: 'map', box: box(inView()) });

    await ipc.invoke('plugin:webview|create_webview_window', {
      label: 'focus-card', url: '/', title: '专注', width: 224, height: 134, resizable: false,
      decorations: false, alwaysOnTop: true, skipTaskbar: true, center: true,
    });
  }

  async function focusCard() {
    await until(() => $('.focus-card .focus-card-clock'));
    await still(() => placed('.focus-card'));
    await hold({ stop: 'focus-card', box: box($('.focus-card')) });
  }

  (ipc && ipc.windowLabel === 'focus-card' ? focusCard() : main()).catch((error) =>
    report({ stop: 'error', window: ipc && ipc.windowLabel, error: String((error && error.stack) || error) }));
})();
