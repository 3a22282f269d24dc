// Signs in through the sign-in card as a user would (typing into the inputs,
// pressing the button) and reports what each document shows: the sign-in card
// in the desktop shell, then the frame with the stored token.
(() => {
  const account = window.ORVANE_SIGNIN_ACCOUNT;
  let signedIn = false;
  let refusalSeen = false;


  // Once the refusal's toast shows: which parts of the card it covers; then the right password.
  const refused = () => {
    const toast = document.querySelector('#dash-toast-host > *');
    if (!toast) {
      setTimeout(refused, 50);
      return;
    }
    const card = document.querySelector('.login-card');
    const inside = toast.getBoundingClientRect();
    const parts = [...card.querySelectorAll('h1, label, input, button[type="submit"]')];
    const covered = parts.filter((part) => {
      const r = part.getBoundingClientRect();
      return r.left < inside.right && inside.left < r.right && r.top < inside.bottom && inside.top < r.bottom;
    });
    report({ page: 'refused', text: toast.textContent, covered: covered.map((part) => part.textContent || part.id) });
    toast.remove();
    refusalSeen = true;
    retry();
  };
  // The button stays disabled until the refused attempt has ended.
  const retry = () => {
    const button = document.querySelector('.login-card button[type="submit"]');
    if (button.disabled) {
      setTimeout(retry, 50);
      return;
    }
    type(document.getElementById('login-password'), account.password);
    button.click();
  };

  const check = () => {
    const card = document.querySelector('.login-card');
    if (card && !signedIn) {
      signedIn = true;
      const box = card.getBoundingClientRect();
      report({
        page: 'login',
        desktopShell: document.documentElement.classList.contains('desktop-shell'),
        closeButton: !!card.querySelector('button[aria-label="关闭窗口"]'),
        card: [Math.ceil(box.width), Math.ceil(box.height)],
      });
      // Give the window its fitting time, then sign in: first with a wrong password.
      setTimeout(() => {
        type(document.getElementById('login-account'), account.user_code);
        type(document.getElementById('login-password'), account.password + '-wrong');
        card.querySelector('button[type="submit"]').click();
        refused();
      }, 300);
    }
    const title = document.querySelector('.topbar h1');
    if (title) {
      report({
        page: 'frame',
        title: title.textContent,
        windowButtons: document.querySelectorAll('.win-controls .win-btn').length,
        token: localStorage.getItem('novaquill.dash.token'),
      });
      return;
    }
    const toast = document.getElementById('dash-toast-host');
    if (refusalSeen && toast && toast.textContent) {
      report({ page: 'error', text: toast.textContent });
      return;
    }
    setTimeout(check, 50);
  };
  check();
})();
