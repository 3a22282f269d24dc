// The longest stall of the shell's main thread that a hostile frame, and the
// page itself, can cause with one message: the page calls `platform_os` in a
// loop (each answer needs the shell's main thread) and logs the longest round
// trip while each attack runs, beside a quiet stretch of the same length.
(async () => {
  const ipc = window.__ORVANE_IPC__;
  const report = (value) => console.log('ORVANE-BENCH ' + JSON.stringify(value));
  const typedKiB = 64;
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // Pings until `done` settles and at least `least` ms have passed; the longest round trip.
  const longestPing = async (done, least) => {
    let finished = false;
    done.then(() => { finished = true; }, () => { finished = true; });
    const start = performance.now();
    let longest = 0;
    while (!finished || performance.now() - start < least) {
      const t = performance.now();
      await ipc.invoke('platform_os');
      longest = Math.max(longest, performance.now() - t);
    }
    return longest;
  };
  // A sandboxed frame that posts a typed array to the handler wherever it can
  // reach one, then tells the page it is done.
  const frameAttack = () => new Promise((resolve) => {
    const iframe = document.createElement('iframe');
    iframe.sandbox = 'allow-scripts';
    iframe.srcdoc = `<script>
      const handlers = window.webkit && window.webkit.messageHandlers;
      const channel = handlers && handlers.orvane_ipc;
      const bytes = new Uint8Array(${typedKiB} * 1024);
      const posted = channel ? channel.postMessage(bytes).then(() => 'answered', () => 'refused') : Promise.resolve('no handler');
      try { parent.document.dispatchEvent(new CustomEvent('orvane-ipc-call', { detail: bytes })); } catch (err) {}
      posted.then((outcome) => parent.postMessage(outcome, '*'));
    <\/script>`;
    window.addEventListener('message', function done(e) {
      if (e.source !== iframe.contentWindow) return;
      window.removeEventListener('message', done);
      iframe.remove();
      resolve(e.data);
    });
    document.body.appendChild(iframe);
  });
  await sleep(500);
  const quiet = await longestPing(sleep(1000), 1000);
  let outcome;
  const frame = await longestPing(frameAttack().then((o) => { outcome = o; }), 1000);
  const text = 'x'.repeat(63 * 1024 * 1024);
  const page = await longestPing(ipc.invoke('platform_os', { text }).catch(() => {}), 1000);
  report({ quiet, frame, frameOutcome: outcome, page, typedKiB });

  // How long a window request far larger than the screen takes to be answered.
  const answerTime = async (cmd, args) => {
    const t = performance.now();
    const answer = await ipc.invoke(cmd, args).then((ok) => ({ ok }), (error) => ({ error }));
    return { ms: performance.now() - t, answer };
  };
  const huge = { width: 16384, height: 16384 };
  report({
    oversize: {
      setSize: await answerTime('plugin:window|set_size', huge),
      create: await answerTime('plugin:webview|create_webview_window', { label: 'huge', ...huge }),
    },
  });
})();
