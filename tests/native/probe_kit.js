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
