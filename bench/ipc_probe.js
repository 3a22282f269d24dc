// IPC round trip of `platform_os` against a fetch of a small embedded file,
// timed in the page; logs one line with the figures. The page's clock is
// coarse (about 1 ms), so calls are timed in batches of 100 sequential calls
// and the figures are per call within a batch.
(async () => {
  const ipc = window.__ORVANE_IPC__;
  const BATCH = 100, BATCHES = 60;
  const time = async (once) => {
    for (let i = 0; i < BATCH; i++) await once();  // warm-up
    const perCall = [];
    const start = performance.now();
    for (let b = 0; b < BATCHES; b++) {
      const t = performance.now();
      for (let i = 0; i < BATCH; i++) await once();
      perCall.push((performance.now() - t) / BATCH);
    }
    const total = performance.now() - start;
    perCall.sort((a, b) => a - b);
    return { median: perCall[BATCHES >> 1], p99: perCall[Math.floor(BATCHES * 0.99)],
             perSecond: (BATCH * BATCHES * 1000) / total };
  };
  const invoke = await time(() => ipc.invoke('platform_os'));
  const fetchFile = await time(() => fetch('/index.html', { cache: 'no-store' }).then((r) => r.text()));
  console.log('ORVANE-BENCH ' + JSON.stringify({ invoke, fetch: fetchFile }));
})();
