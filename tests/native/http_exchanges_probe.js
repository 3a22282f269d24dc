// A page that opens many HTTP bridge exchanges and never reads them, as a
// careless or hostile page would, then reloads. Set by the test: HTTP_BASE (the
// loopback server) and EXCHANGES (how many 8 MiB answers to ask for).
(async () => {
  const ipc = window.__ORVANE_IPC__;
  const call = (cmd, args) => ipc.invoke(cmd, args).then((ok) => ({ ok }), (error) => ({ error }));
  const request = (path) => ({ clientConfig: { method: 'GET', url: HTTP_BASE + path, headers: [], data: null } });
  const open = async (path) => {
    const made = await call('plugin:http|fetch', request(path));
    return made.error === undefined ? call('plugin:http|fetch_send', { rid: made.ok }) : made;
  };
  const tally = (answers) => {
    const counts = {};
    for (const answer of answers) {
      const key = answer.error === undefined ? 'ok' : answer.error;
      counts[key] = (counts[key] || 0) + 1;
    }
    return counts;
  };

  if (sessionStorage.getItem('exchanges-probe') === 'reloaded') {
    const head = await open('/api/hello');
    const body = head.error === undefined ? await call('plugin:http|fetch_read_body', { rid: head.ok.rid }) : head;
    report({ step: 'reloaded', body: body.ok && String.fromCharCode(...body.ok.data), os: await call('platform_os') });
    return;
  }
  // The test lets the page go on by answering these.
  const flood = open('/api/proceed/flood');
  const reload = open('/api/proceed/reload');
  report({ step: 'ready' });
  const go = await flood;
  await call('plugin:http|fetch_cancel', { rid: go.ok.rid });
  for (let i = 0; i < 20; i += 1) open('/api/hang');  // never answered
  const answers = await Promise.all(Array.from({ length: EXCHANGES }, () => open('/api/big')));
  report({ step: 'held', answers: tally(answers), os: await call('platform_os') });
  await reload;
  sessionStorage.setItem('exchanges-probe', 'reloaded');
  location.reload();
})();
