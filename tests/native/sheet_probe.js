// Runs in the main window of the sheet test: signs in, opens the home page with
// its page scrolled, then its check-in sheet; at each stop it reports where the
// page's scroll bar and the sheet lie and holds still until the test has
// captured the window.
(() => {
  async function main() {
    await until(() => $('.login-card') && window.innerWidth < 800);
    await still(() => JSON.stringify([box($('.login-card')), window.innerWidth, window.innerHeight]));
    type($('#login-account'), window.ORVANE_SHEET_ACCOUNT.user_code);
    type($('#login-password'), window.ORVANE_SHEET_ACCOUNT.password);
    $('.login-card button[type="submit"]').click();
    await until(() => $('.topbar') && window.innerWidth === 800);

    await until(() => $('.habit-row') || $('[title="切换到待打卡明细"]'));
    $('[title="切换到待打卡明细"]')?.click();
    await until(() => $('.habit-row'));
    const content = $('.content');
    // A page taller than the window, so that it scrolls and shows its scroll bar.
    content.firstElementChild.style.paddingBottom = '1200px';
    await frame();
    content.scrollTop = 200;
    await frame();
    await frame();
    await hold({ stop: 'page', content: box(content), scrolls: content.scrollHeight > content.clientHeight });

    $('.habit-row').click();
    await until(() => $('.bottom-sheet'));
    await still(() => box($('.bottom-sheet')).join());
    // Scrolling shows a scroll bar that hides while still; back where it was, it shows in its place.
    content.scrollTop = 201;
    await frame();
    content.scrollTop = 200;
    await frame();
    await frame();
    await hold({ stop: 'sheet', content: box(content), sheet: box($('.bottom-sheet')) });
  }

  main().catch((error) => report({ stop: 'error', error: String((error && error.stack) || error) }));
})();
