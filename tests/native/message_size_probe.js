// Sends messages at and just over the bridge's size limit in UTF-8 bytes, made
// of ASCII, of Chinese characters (three bytes each) and of emoji (a pair of
// UTF-16 units, four bytes each), and one of 1,048,376 Chinese characters
// (fewer UTF-16 units than the limit, three times as many bytes). Meanwhile 256
// calls wait for the shell, so a message that reaches the shell is turned away
// for them, and one the page refuses itself gets the size refusal.
(async () => {
  const ipc = window.__ORVANE_IPC__;
  if (location.protocol !== 'orvane:' || ipc.windowLabel !== 'main' || window.__sized) return;
  window.__sized = true;
  const refusal = (promise) => promise.then(() => null, (error) => error);
  Array.from({ length: 256 }, () => refusal(ipc.invoke('test_hold')));
  const full = 'IPC call refused: the page already waits for 256 answers';
  while ((await refusal(ipc.invoke('platform_os'))) !== full) await sleep(20);

  const room = 1048576 - 32;  // the limit less the bridge's key
  const overhead = JSON.stringify({ cmd: 'platform_os', args: { t: '' } }).length;
  // A text that makes the whole message `bytes` long in UTF-8.
  const text = (unit, unitBytes, bytes) =>
    unit.repeat(Math.floor((bytes - overhead) / unitBytes)) + 'a'.repeat((bytes - overhead) % unitBytes);
  const cases = {
    ascii: (bytes) => text('a', 1, bytes),
    han: (bytes) => text('中', 3, bytes),
    emoji: (bytes) => text('😀', 4, bytes),
  };
  const got = {};
  for (const [name, make] of Object.entries(cases)) {
    got[name + ' at the limit'] = await refusal(ipc.invoke('platform_os', { t: make(room) }));
    got[name + ' one byte over'] = await refusal(ipc.invoke('platform_os', { t: make(room + 1) }));
  }
  got['1048376 han'] = await refusal(ipc.invoke('platform_os', { t: '中'.repeat(1048376) }));
  report({ step: 'sizes', got });
})();
