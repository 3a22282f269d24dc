// Signs in as the administrator (the token the bench hands over), opens the
// ambient sounds' upload form and readies its slug and name fields for one
// round at a time: empties both, focuses the slug and reports where the name
// field is on the page. The bench then types into the slug, clicks the name and
// types on; once every character has arrived (or nothing more came for 30 s,
// when keys were lost), the probe reports both values and the order in which
// the page saw the keys and the press, and readies the next round.
// Globals from the bench: ORVANE_KEYS_TOKEN, ORVANE_KEYS_TOTAL (characters per
// round), ORVANE_KEYS_BUSY_MS (per round in turn: how long the page's own work
// takes per key, as a slow page's rendering does).
(() => {
  const TOKEN_KEY = 'novaquill.dash.token';
  if (!localStorage.getItem(TOKEN_KEY) || location.pathname !== '/admin') {
    localStorage.setItem(TOKEN_KEY, window.ORVANE_KEYS_TOKEN);
    location.replace('/admin?tab=sounds');
    return;
  }
  const field = (placeholder) => document.querySelector(`input[placeholder^="${placeholder}"]`);
  const slug = () => field('如 thunder');
  const name = () => field('如 雷雨');
  const which = (target) => (target === slug() ? 'slug' : target === name() ? 'name' : target?.tagName ?? '?');
  // Under heavy load keys reach the page seconds apart; a round ends early only when one was lost.
  const QUIET_MS = 30000;
  const stamp = () => (performance.timeOrigin + performance.now()).toFixed(1);
  let order = [];
  let round = 0;
  let busyMs = 0;
  let last = 0;

  const busy = () => {
    const end = performance.now() + busyMs;
    while (performance.now() < end);
  };
  document.addEventListener('keydown', (e) => {
    order.push(`${e.key}@${which(e.target)}@${stamp()}`);
    last = performance.now();
    if (busyMs) busy();
  }, true);
  document.addEventListener('mousedown', (e) => {
    order.push(`press@${which(e.target)}@${stamp()}`);
    last = performance.now();
  }, true);

  const ready = () => {
    type(slug(), '');
    type(name(), '');
    slug().focus();
    order = [];
    round += 1;
    const plan = window.ORVANE_KEYS_BUSY_MS;
    busyMs = plan[(round - 1) % plan.length];
    const [left, top, width, height] = box(name());
    report({ step: 'ready', round, name: [left + Math.round(width / 2), top + Math.round(height / 2)] });
    watch();
  };
  const done = () => slug().value.length + name().value.length >= window.ORVANE_KEYS_TOTAL;
  const watch = () => {
    const lost = order.length > 0 && performance.now() - last > QUIET_MS;
    if (!done() && !lost) {
      setTimeout(watch, 10);
      return;
    }
    report({ step: 'round', round, slug: slug().value, name: name().value, order });
    setTimeout(ready, 50);
  };
  until(() => slug() && name()).then(ready);
})();
