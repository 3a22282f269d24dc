// Logs once the page has rendered into #root and the next frame has been painted.
(() => {
  const painted = () => console.log('ORVANE-BENCH painted');
  const check = () => {
    const root = document.getElementById('root');
    if (root && root.childElementCount > 0) {
      requestAnimationFrame(() => requestAnimationFrame(painted));
    } else {
      setTimeout(check, 5);
    }
  };
  check();
})();
