// Drives the IPC bridge from a test page in every window and logs what each
// call answered; the native test compares the answers.
(async () => {
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  const ipc = window.__ORVANE_IPC__;
  if (!ipc) {
    report({ step: 'no-bridge' });
    return;
  }
  const events = [];
  let wake = [];
  ipc.setEventSink((event, payload) => {
    events.push([event, payload]);
    wake.splice(0).forEach((f) => f());
  });
  const waitEvent = (name, accept = () => true) => new Promise((resolve) => {
    const look = () => {
      const hit = events.find(([e, p]) => e === name && accept(p));
      if (hit) resolve(hit[1]); else wake.push(look);
    };
    look();
  });
  const call = (cmd, args) => ipc.invoke(cmd, args).then((ok) => ({ ok }), (error) => ({ error }));

  if (ipc.windowLabel === 'focus-card') {
    await call('plugin:event|listen', { event: 'ping' });
    await call('plugin:event|emit_to', { target: 'main', event: 'card-ready', payload: null });
    const ping = await waitEvent('ping');
    await call('plugin:event|emit_to', { target: 'main', event: 'pong', payload: { got: ping } });
    return;
  }

  // Listeners end with their page: listen, reload, and the event no longer comes.
  if (sessionStorage.getItem('bridge-probe') !== 'reloaded') {
    await call('plugin:event|listen', { event: 'before-reload' });
    sessionStorage.setItem('bridge-probe', 'reloaded');
    location.reload();
    return;
  }
  await call('plugin:event|listen', { event: 'sentinel' });
  await call('plugin:event|emit', { event: 'before-reload', payload: 1 });
  await call('plugin:event|emit', { event: 'sentinel', payload: 2 });
  await waitEvent('sentinel');
  report({ step: 'reloaded', events: events.map(([e]) => e) });

  const table = [
    ['platform_os'], ['platform_os', { any: 1 }],
    ['island_start', { seconds: 5, label: '专注' }], ['island_start', { seconds: 5 }],
    ['island_start', { seconds: 5, label: null }], ['island_start', {}], ['island_start', { seconds: -1 }],
    ['island_start', { seconds: 5, label: 3 }], ['island_stop'], ['island_status'], ['Island_Status'],
    ['widget_token_write', { token: 5 }], ['update_download', { total: null }],
    ['update_download', { url: 'https://x.invalid/a.exe', total: -1 }],
    ['plugin:app|version'], ['plugin:app|name'], ['plugin:app|identifier'], ['plugin:app|exit'],
    ['plugin:window|set_title', { title: 'x' }], ['plugin:window|maximize'], ['plugin:window|set_decorations'],
    ['plugin:webview|create_webview'], ['plugin:window|create'], ['plugin:log|log'], ['plugin:menu|new'],
    ['plugin:window|inner_size'], ['plugin:window|scale_factor'], ['plugin:window|is_maximized'],
    ['plugin:window|is_always_on_top'], ['plugin:notification|is_permission_granted'],
    ['plugin:notification|request_permission'], ['plugin:window|set_size', { width: 'wide', height: 1 }],
    ['plugin:window|close', { label: 'nope' }], ['plugin:event|listen', { event: 'bad name!' }],
    ['plugin:http|fetch', { clientConfig: { method: 'GET', url: 'http://example.com/api/x', headers: [], data: null } }],
  ];
  const answers = [];
  for (const [cmd, args] of table) answers.push([cmd, args ?? null, await call(cmd, args)]);
  report({ step: 'commands', answers });

  report({ step: 'token', answer: await call('widget_token_write', { token: 'a"b\\c\n令牌' }) });
  report({ step: 'notify', answer: await call('plugin:notification|notify', { title: '测试', body: 'x' }) });

  // A sub-frame has no bridge, and posting to the handler directly is refused.
  const frame = await new Promise((resolve) => {
    window.addEventListener('message', (e) => resolve(e.data), { once: true });
    const iframe = document.createElement('iframe');
    iframe.srcdoc = `<script>
      const ch = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.orvane_ipc;
      const bridge = typeof window.__ORVANE_IPC__;
      if (!ch) parent.postMessage({ bridge, answer: 'no channel' }, '*');
      else ch.postMessage(JSON.stringify({ cmd: 'platform_os', args: {} }))
        .then((a) => parent.postMessage({ bridge, answer: a }, '*'), (e) => parent.postMessage({ bridge, answer: String(e) }, '*'));
    <\/script>`;
    document.body.appendChild(iframe);
  });
  report({ step: 'frame', frame });

  // Messages posted to the handler directly, without the bridge's key, are refused.
  const channel = window.webkit.messageHandlers.orvane_ipc;
  const forged = [];
  for (const message of ['not json', JSON.stringify({ key: 5, cmd: 'platform_os' }), { cmd: 'platform_os' }]) {
    forged.push(await channel.postMessage(message).then((a) => JSON.parse(a), (e) => String(e)));
  }
  report({ step: 'forged', forged });

  // Arguments nested far deeper than any command reads (as text written by
  // hand: JSON.stringify itself stops at a depth WebKit's stack allows) are
  // refused, and the shell goes on answering.
  const stringify = JSON.stringify;
  JSON.stringify = (message) => {
    JSON.stringify = stringify;
    return stringify({ ...message, args: {} }).replace('"args":{}', '"args":' + '['.repeat(1e6) + ']'.repeat(1e6));
  };
  const nested = await call('platform_os', {});
  report({ step: 'nested', nested, after: await call('platform_os') });

  // Half a surrogate pair is no text: refused with a text that says so.
  const surrogate = await call('platform_os', { text: 'a\ud800' });
  report({ step: 'surrogate', surrogate, after: await call('platform_os') });

  // An event payload arrives as data: a "__proto__" key stays an own member.
  await call('plugin:event|listen', { event: 'proto' });
  await call('plugin:event|emit', { event: 'proto', payload: JSON.parse('{"__proto__":{"polluted":1},"n":2}') });
  const proto = await waitEvent('proto');
  report({ step: 'proto', own: Object.keys(proto), plain: Object.getPrototypeOf(proto) === Object.prototype,
           inner: proto['__proto__'] });

  // Window size, always-on-top and the resize event of the window's own page.
  await call('plugin:event|listen', { event: 'window-resized' });
  const setSize = await call('plugin:window|set_size', { width: 900, height: 700, logical: true });
  const resized = await waitEvent('window-resized', (p) => p.width === 900);
  const onTop = [await call('plugin:window|set_always_on_top', { value: true }),
                 await call('plugin:window|is_always_on_top')];
  report({ step: 'window', setSize, resized, onTop, innerSize: await call('plugin:window|inner_size') });

  // The focus card: a second window; events between the two.
  for (const event of ['card-ready', 'pong', 'ping']) await call('plugin:event|listen', { event });
  const options = { label: 'focus-card', url: '/', title: 'focus-card', width: 360, height: 200, resizable: false,
                    decorations: false, alwaysOnTop: true, skipTaskbar: true, center: true };
  const created = await call('plugin:webview|create_webview_window', options);
  const again = await call('plugin:webview|create_webview_window', options);
  await waitEvent('card-ready');
  const windows = await call('plugin:window|get_all_windows');
  const cardOnTop = await call('plugin:window|is_always_on_top', { label: 'focus-card' });
  const emitted = await call('plugin:event|emit', { event: 'ping', payload: { n: 1, text: '专注' } });
  const ownPing = await waitEvent('ping');
  const pong = await waitEvent('pong');
  report({ step: 'card', created, again, windows, cardOnTop, emitted, ownPing, pong });

  // The driver looks at the card's window and closes it; then this one closes.
  let left = windows;
  while (left.ok.includes('focus-card')) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    left = await call('plugin:window|get_all_windows');
  }
  report({ step: 'card-closed', left });
  await call('plugin:window|close');
})();
