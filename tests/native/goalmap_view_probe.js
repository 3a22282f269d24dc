// Signs in through the sign-in card, opens the goal map through the side bar and
// reports, for its first view and for the view "适应视图" moves to, how many cards
// stand whole in the canvas and which ones its edge cuts.
(() => {
  const account = window.ORVANE_SIGNIN_ACCOUNT;
  const valueOnceThere = async (test) => {
    for (;;) {
      const value = test();
      if (value) return value;
      await sleep(50);
    }
  };
  // The view and every card stood still for a few frames (a fit may be followed by cards admitted a slice a frame).
  const settled = async () => {
    const picture = () =>
      [$('.react-flow__viewport').style.transform, ...[...document.querySelectorAll('.react-flow__node')].map((n) => n.dataset.id + n.style.transform)].join('|') +
      document.querySelectorAll('.react-flow__node .gmf-card[aria-hidden]').length;
    let still = 0;
    for (let last = null; still < 5; ) {
      await frame();
      const now = picture();
      still = now === last ? still + 1 : 0;
      last = now;
    }
  };
  const view = () => {
    const canvas = $('.gmf-canvas').getBoundingClientRect();
    const seen = { whole: 0, cut: [], canvas: [Math.round(canvas.width), Math.round(canvas.height)] };
    for (const node of document.querySelectorAll('.react-flow__node')) {
      const card = node.getBoundingClientRect();
      if (!(card.left < canvas.right && card.right > canvas.left && card.top < canvas.bottom && card.bottom > canvas.top)) continue;
      const inside = card.left >= canvas.left - 0.5 && card.right <= canvas.right + 0.5 && card.top >= canvas.top - 0.5 && card.bottom <= canvas.bottom + 0.5;
      if (inside) seen.whole += 1;
      else seen.cut.push(node.textContent);
    }
    return seen;
  };
  const start = async () => {
    const card = await valueOnceThere(() => $('.login-card, .topbar h1'));
    if (card.classList.contains('login-card')) {
      type($('#login-account'), account.user_code);
      type($('#login-password'), account.password);
      card.querySelector('button[type="submit"]').click();
    }
    await valueOnceThere(() => $('.topbar h1'));
    history.pushState(null, '', '/goal-map');
    window.dispatchEvent(new PopStateEvent('popstate'));
    await valueOnceThere(() => !$('.gmf-overlay') && $('.react-flow__node-goal'));
    await settled();
    const first = view();
    $('.react-flow__controls button[aria-label="适应视图"]').click();
    await settled();
    report({ first, fitted: view() });
  };
  start().catch((error) => report({ error: String(error?.stack ?? error) }));
})();
