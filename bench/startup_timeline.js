// The page side of bench/startup_timeline.py: marks when React first fills
// #root, when the sign-in card appears, the next two frames and the window's
// fit (none on the floor's blank page), then reports them with the navigation entry as "ORVANE-BENCH {json}".
(() => {
  const seen = {};
  const mark = (name) => {
    if (!(name in seen)) seen[name] = performance.now();
  };
  const report = () => {
    const nav = performance.getEntriesByType('navigation')[0];
    const page = { responseEnd: nav.responseEnd, domContentLoaded: nav.domContentLoadedEventEnd };
    // The browser's own mark of its first frame with content: the card, or whatever came before it.
    const contentful = performance.getEntriesByName('first-contentful-paint')[0];
    if (contentful) page.firstContentfulPaint = contentful.startTime;
    console.log('ORVANE-BENCH ' + JSON.stringify({ event: 'timeline', origin: performance.timeOrigin, page, seen }));
  };
  const check = () => {
    if (document.getElementById('root')?.firstChild) mark('root');
    if (document.querySelector('.login-card') && !('card' in seen)) {
      mark('card');
      requestAnimationFrame(() => requestAnimationFrame(() => {
        mark('painted');
        // The floor's blank page is never fitted: nothing more to wait for.
        if (document.body.hasAttribute('data-bench-floor')) report();
      }));
    }
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true });
  window.addEventListener('resize', () => {
    mark('fitted');
    setTimeout(report, 100);
  }, { once: true });
  check();
})();
