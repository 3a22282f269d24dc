// What the probes handed over by shell.probe_script share; it stands before
// each of them in the same script.
const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
const $ = (selector) => document.querySelector(selector);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
// Waits until ready() holds, then two frames more so that what it waited for is drawn.
const until = async (ready) => {
  while (!ready()) await sleep(50);
  await frame();
  await frame();
};
// Waits until picture() has given the same answer for five frames in a row: what it
// pictures (boxes, transforms, pixels) has stopped moving.
const still = async (picture) => {
  for (let same = 0, last = null; same < 5; ) {
    await frame();
    const now = picture();
    same = now === last ? same + 1 : 0;
    last = now;
  }
};
// Reports a stop, then holds still until the test has taken what it needed there and
// released it (shell.Handshake, whose address is the page global ORVANE_DRIVER).
const hold = async (value) => {
  report(value);
  const released = () =>
    fetch(`${window.ORVANE_DRIVER}/released/${encodeURIComponent(value.stop)}`).then((r) => r.text(), () => 'wait');
  while ((await released()) !== 'go') await sleep(50);
};
const box = (element) => {
  const r = element.getBoundingClientRect();
  return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
};
// Sets an input's value the way typing does, so React sees it.
const type = (input, text) => {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  setter.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
};
