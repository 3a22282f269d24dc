// How long one page's flood of token file writes and its large messages hold
// up another window's calls (256 writes; the largest message the shell takes,
// then 2, 16 and 63 MiB): the main
// window opens a second window whose page calls `platform_os` in a loop,
// noting when each call started and how long it took; the main window then
// sends each large message in turn (and waits as long again with nothing),
// and the second window reports, for each stretch, the longest call that
// overlapped it. Times are wall-clock milliseconds, which both pages share.
(async () => {
  const ipc = window.__ORVANE_IPC__;
  const report = (value) => console.log('ORVANE-BENCH ' + JSON.stringify(value));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const MiB = 1024 * 1024;
  if (ipc.windowLabel !== 'main') {
    const pings = [];
    let stop = false;
    ipc.setEventSink((event, payload) => {
      if (event !== 'stall:stretches') return;
      stop = true;
      const longest = payload.map(({ name, from, to }) => {
        let most = 0;
        for (const [start, ms] of pings) if (start < to && start + ms > from) most = Math.max(most, ms);
        return { name, from, to, longest: Math.round(most * 10) / 10 };
      });
      ipc.invoke('plugin:event|emit', { event: 'stall:longest', payload: longest });
    });
    await ipc.invoke('plugin:event|listen', { event: 'stall:stretches' });
    await ipc.invoke('plugin:event|emit', { event: 'stall:pinging', payload: null });
    while (!stop) {
      const start = Date.now();
      const t = performance.now();
      await ipc.invoke('platform_os');
      pings.push([start, performance.now() - t]);
    }
    return;
  }
  const heard = {};
  ipc.setEventSink((event, payload) => { heard[event] = payload; });
  await ipc.invoke('plugin:event|listen', { event: 'stall:pinging' });
  await ipc.invoke('plugin:event|listen', { event: 'stall:longest' });
  const until = async (event) => { while (!(event in heard)) await sleep(20); return heard[event]; };
  await ipc.invoke('plugin:webview|create_webview_window', { label: 'focus-card', width: 360, height: 200 });
  await until('stall:pinging');
  await sleep(1000);
  const messages = [
    ['text under 1 MiB', () => ({ text: 'x'.repeat(MiB - 100) })],
    ['1048376 中 (3 MiB UTF-8)', () => ({ text: '中'.repeat(1048376) })],
    ['array 1M (2 MiB)', () => ({ list: new Array(1024 * 1024).fill(0) })],
    ['text 16 MiB', () => ({ text: 'x'.repeat(16 * MiB) })],
    ['text 63 MiB', () => ({ text: 'x'.repeat(63 * MiB) })],
  ];
  const stretches = [];
  const answers = {};
  // First a flood of token file writes, as many as may wait at once.
  {
    let from = Date.now();
    await sleep(300);
    stretches.push({ name: 'quiet before 256 token writes', from, to: Date.now() });
    from = Date.now();
    const writes = await Promise.all(Array.from({ length: 256 }, (_, i) =>
      ipc.invoke('widget_token_write', { token: 'token-' + i }).then(() => 'ok', (e) => String(e).slice(0, 80))));
    answers['256 token writes'] = [...new Set(writes)].join(', ');
    await sleep(300);
    stretches.push({ name: '256 token writes', from, to: Date.now() });
  }
  for (const [name, make] of messages) {
    const args = make();
    let from = Date.now();
    await sleep(300);
    stretches.push({ name: 'quiet before ' + name, from, to: Date.now() });
    from = Date.now();
    const sent = performance.now();
    const answer = await ipc.invoke('platform_os', args).then(() => 'ok', (e) => String(e).slice(0, 80));
    answers[name] = answer + ' (' + Math.round(performance.now() - sent) + ' ms)';
    await sleep(300);  // what the shell does after answering (freeing the message) counts too
    stretches.push({ name, from, to: Date.now() });
  }
  await ipc.invoke('plugin:event|emit_to', { target: 'focus-card', event: 'stall:stretches', payload: stretches });
  report({ stretches: await until('stall:longest'), answers });
})();
