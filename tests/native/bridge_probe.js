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
    ['plugin:window|close|x'], ['plugin:|close'], ['plugin:window'],
    ['plugin:window|inner_size'], ['plugin:window|scale_factor'], ['plugin:window|is_maximized'],
    ['plugin:window|is_always_on_top'], ['plugin:notification|is_permission_granted'],
    ['plugin:notification|request_permission'], ['plugin:window|set_size', { width: 'wide', height: 1 }],
    ['plugin:window|set_size', { width: 16384, height: 16384 }], ['plugin:window|set_size', { width: 1.5, height: 600 }],
    ['plugin:window|set_size', { width: 800, height: 1025 }],
    ['plugin:webview|create_webview_window', { label: 'huge', width: 16384, height: 16384 }],
    ['plugin:window|close', { label: 'nope' }], ['plugin:event|listen', { event: 'bad name!' }],
    ['plugin:http|fetch', { clientConfig: { method: 'GET', url: 'http://example.com/api/x', headers: [], data: null } }],
  ];
  const answers = [];
  for (const [cmd, args] of table) answers.push([cmd, args ?? null, await call(cmd, args)]);
  report({ step: 'commands', answers });

  report({ step: 'token', answer: await call('widget_token_write', { token: 'a"b\\c\n令牌' }) });
  report({ step: 'notify', answer: await call('plugin:notification|notify', { title: '测试', body: 'x' }) });

  // The message handler lives only in the bridge's own script world: neither
  // a sub-frame nor the page itself can post anything to it (a typed array
  // would be converted element by element on the shell's main thread), and
  // a sandboxed frame cannot reach the page's door either.
  const frame = await new Promise((resolve) => {
    window.addEventListener('message', (e) => resolve(e.data), { once: true });
    const iframe = document.createElement('iframe');
    iframe.sandbox = 'allow-scripts';
    iframe.srcdoc = `<script>
      const handlers = window.webkit && window.webkit.messageHandlers;
      let door;
      try {
        parent.document.dispatchEvent(new CustomEvent('orvane-ipc-call', { detail: '1 {"cmd":"platform_os"}' }));
        door = 'reached';
      } catch (err) { door = err.name; }
      parent.postMessage({ bridge: typeof window.__ORVANE_IPC__, origin: location.origin,
                           channel: typeof (handlers && handlers.orvane_ipc), door }, '*');
    <\/script>`;
    document.body.appendChild(iframe);
  });
  report({ step: 'frame', frame, after: await call('platform_os') });

  // The page's own world has no handler either; a call event whose detail is
  // not text is not taken, and a text too long is refused before it is copied.
  const handlers = window.webkit && window.webkit.messageHandlers;
  const objectCall = new CustomEvent('orvane-ipc-call', { detail: new Uint8Array(1 << 20), cancelable: true });
  const forged = {
    channel: typeof (handlers && handlers.orvane_ipc),
    objectTaken: !document.dispatchEvent(objectCall),
    huge: await call('platform_os', { text: 'x'.repeat(1024 * 1024 + 1) }),
    after: await call('platform_os'),
  };
  report({ step: 'forged', forged });

  // Arguments nested far deeper than any command reads are refused, and the
  // shell goes on answering.
  let deep = [];
  for (let i = 0; i < 1000; i += 1) deep = [deep];
  const nested = await call('platform_os', { deep });
  // The arguments value itself is the first level: 128 levels pass, 129 do not.
  const levels = (n) => { let value = 1; for (let i = 0; i < n; i += 1) value = [value]; return value; };
  const limit = [await call('platform_os', levels(128)), await call('platform_os', levels(129))];
  report({ step: 'nested', nested, limit, after: await call('platform_os') });

  // Half a surrogate pair is no text: refused with a text that says so.
  const surrogate = await call('platform_os', { text: 'a\ud800' });
  report({ step: 'surrogate', surrogate, after: await call('platform_os') });

  // An event payload arrives as data: a "__proto__" key stays an own member.
  await call('plugin:event|listen', { event: 'proto' });
  await call('plugin:event|emit', { event: 'proto', payload: JSON.parse('{"__proto__":{"polluted":1},"n":2}') });
  const proto = await waitEvent('proto');
  report({ step: 'proto', own: Object.keys(proto), plain: Object.getPrototypeOf(proto) === Object.prototype,
           inner: proto['__proto__'] });

  // The page replaces the built-ins a bridge might use and records everything
  // they are handed and every call and answer on the document: the window's
  // key (32 hex digits) never shows up, and the bridge still works.
  const seen = [];
  const original = { stringify: JSON.stringify };
  let looking = false;  // the spies run again while a value is written out
  const look = (value) => {
    if (looking) return;
    looking = true;
    try { seen.push(typeof value === 'string' ? value : String(original.stringify(value))); } catch (err) {
      seen.push(String(err));
    } finally { looking = false; }
  };
  const spy = (holder, name) => {
    const real = holder[name];
    if (typeof real !== 'function') return () => {};
    const fake = function (...args) { look(this); args.forEach(look); return Reflect.apply(real, this, args); };
    holder[name] = fake;
    return () => { holder[name] = real; };
  };
  const restore = [
    spy(JSON, 'stringify'), spy(JSON, 'parse'), spy(Function.prototype, 'call'), spy(Function.prototype, 'apply'),
    spy(Function.prototype, 'bind'), spy(Promise.prototype, 'then'), spy(Promise, 'reject'), spy(window, 'String'),
    spy(window, 'btoa'), spy(String, 'fromCharCode'), spy(Object, 'freeze'), spy(Object, 'defineProperty'),
    spy(ArrayBuffer, 'isView'), spy(EventTarget.prototype, 'dispatchEvent'),
    spy(EventTarget.prototype, 'addEventListener'),
  ];
  const listenAll = (e) => look(e.detail);
  document.addEventListener('orvane-ipc-call', listenAll, true);
  document.addEventListener('orvane-ipc-answer', listenAll, true);
  for (const name of ['key', 'cmd', 'args', 'bytes', 'toJSON']) {
    Object.defineProperty(Object.prototype, name, {
      configurable: true, get() { look(this); return undefined; }, set(v) { look(this); look(v); },
    });
  }
  const tryCall = async (cmd, args) => {
    try { return await call(cmd, args); } catch (err) { return { thrown: String(err) }; }
  };
  const spied = [await tryCall('platform_os', { a: 1 }), await tryCall('platform_os', new Uint8Array([1, 2, 3]))];
  for (const name of ['key', 'cmd', 'args', 'bytes', 'toJSON']) delete Object.prototype[name];
  document.removeEventListener('orvane-ipc-call', listenAll, true);
  document.removeEventListener('orvane-ipc-answer', listenAll, true);
  restore.forEach((undo) => undo());
  report({ step: 'key', spied, looked: seen.length > 0, leaks: seen.filter((text) => /[0-9a-f]{32}/.test(text)) });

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
  // A flood of writes, all sent before the first is answered: each is answered
  // null, and the file ends with the last one's token.
  const flood = await Promise.all(Array.from({ length: 200 }, (_, i) => call('widget_token_write', { token: 'flood-' + i })));
  report({ step: 'token-flood', answers: [...new Set(flood.map((answer) => JSON.stringify(answer)))] });
  await call('plugin:window|close');
})();
