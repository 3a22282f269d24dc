import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';
import { injectFault, openSignedIn, signIn } from './signedIn.mjs';

/** A silent 8 kHz mono WAV of 100 samples. */
function tinyWav() {
  const samples = 100;
  const wav = Buffer.alloc(44 + samples);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + samples, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(8000, 24);
  wav.writeUInt32LE(8000, 28);
  wav.writeUInt16LE(1, 32);
  wav.writeUInt16LE(8, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(samples, 40);
  wav.fill(128, 44);
  return wav;
}

const toast = (page, text) => page.locator('#dash-toast-host').getByText(`✓ ${text}`, { exact: true });

test('an administrator edits a template, uploads a sound and publishes a version', async ({ page, env }) => {
  await signIn(page, env.site, DEMO.admin);
  await page.getByRole('link', { name: '管理后台' }).click();
  await page.waitForURL(`${env.site}/admin`);

  // Templates: rename the first one.
  const row = page.locator('tr', { hasText: '晨读 20 分钟' });
  await row.getByRole('button', { name: '编辑' }).click();
  const form = page.getByRole('dialog', { name: '编辑模板' });
  await form.getByLabel('名称 *').fill('晨读 30 分钟');
  await form.getByRole('button', { name: '保存' }).click();
  await toast(page, '模板已更新').waitFor();
  await page.locator('tr', { hasText: '晨读 30 分钟' }).waitFor();
  assert.equal(await form.count(), 0);

  // Sounds: upload a small file; it is listed with its stored name and plays from the service.
  await page.getByRole('tab', { name: '专注背景音' }).click();
  await page.waitForURL(`${env.site}/admin?tab=sounds`);
  await page.getByLabel('音频文件（mp3 / wav / m4a / aac，≤20MB，建议 45s 循环）').setInputFiles({
    name: 'thunder.wav',
    mimeType: 'audio/wav',
    buffer: tinyWav(),
  });
  // An upper-case slug is refused by the browser's own pattern check.
  const slug = page.getByLabel('slug（音源 id，创建后不可改）');
  await slug.fill('Rain');
  assert.equal(await slug.evaluate((input) => input.validity.patternMismatch), true);
  await slug.fill('thunder');
  await page.getByLabel('展示名').fill('雷雨');
  await page.getByRole('button', { name: '上传', exact: true }).click();
  await toast(page, '已上传「雷雨」').waitFor();
  const soundRow = page.locator('tr', { hasText: 'thunder.wav' });
  await soundRow.getByText('🎵 雷雨').waitFor();
  const src = await soundRow.locator('audio').getAttribute('src');
  const audio = await fetch(src);
  assert.equal(audio.status, 200);
  assert.equal(Buffer.from(await audio.arrayBuffer()).length, tinyWav().length);

  // Updates: publish a version; the history lists it and users are offered it.
  await page.getByRole('tab', { name: '应用更新' }).click();
  await page.getByLabel('版本号').fill(' 9.8.7 ');
  await page.getByLabel('更新说明').fill('修复若干问题');
  await page.getByRole('button', { name: '发布', exact: true }).click();
  await toast(page, '已发布 v9.8.7').waitFor();
  await page.locator('tr', { hasText: 'v9.8.7' }).getByText('修复若干问题').waitFor();
  assert.equal(await page.getByLabel('版本号').inputValue(), '');
});

test('the template form counts as the service does: 25 Chinese characters of 单位 stay whole and are refused, 20 🏃 are saved whole', async ({ page, env }) => {
  await signIn(page, env.site, DEMO.admin);
  await page.goto(`${env.site}/admin`);
  await page.locator('tr', { hasText: '晨读 20 分钟' }).getByRole('button', { name: '编辑' }).click();
  const form = page.getByRole('dialog', { name: '编辑模板' });
  const unit = form.getByLabel('单位（如 分钟 / 次 / 页）');
  // Typed in one go, as a paste or an input method puts text in.
  const typeInto = async (text) => {
    await unit.fill('');
    await unit.focus();
    await page.keyboard.insertText(text);
  };
  await typeInto('跑'.repeat(25));
  assert.equal(await unit.inputValue(), '跑'.repeat(25));
  await form.getByText('单位最多 20 个字，现在 25 个字，请删掉 5 个字').waitFor();
  await form.getByRole('button', { name: '保存' }).click();
  await typeInto('🏃'.repeat(20));
  await form.getByRole('button', { name: '保存' }).click();
  await toast(page, '模板已更新').waitFor();
  await page.locator('tr', { hasText: '晨读 20 分钟' }).getByText('🏃'.repeat(20)).waitFor();
  const log = await (await fetch(`${env.service.origin}/__test/requests`)).json();
  const puts = log.filter((entry) => entry.method === 'PUT' && entry.path.startsWith('/api/v1/admin/templates/'));
  assert.deepEqual(puts.map((entry) => entry.body.unit), ['🏃'.repeat(20)]);
});

test('a non-administrator never sees the console', async ({ page, env }) => {
  await signIn(page, env.site, DEMO.user);
  await fetch(`${env.service.origin}/__test/requests`, { method: 'DELETE' });
  assert.equal(await page.getByRole('link', { name: '管理后台' }).count(), 0);
  await page.goto(`${env.site}/admin?tab=sounds`);
  await page.waitForURL(`${env.site}/`);
  await page.locator('.topbar h1').filter({ hasText: '执行总览' }).waitFor();
  assert.equal(await page.getByRole('tab', { name: '专注背景音' }).count(), 0);
  const log = await (await fetch(`${env.service.origin}/__test/requests`)).json();
  assert.deepEqual(log.filter((entry) => entry.path.includes('/admin/')), []);
});

/** Texts of the matched elements that their layout breaks over more than one line. */
const brokenTexts = (page, selector) =>
  page.$$eval(selector, (elements) =>
    elements.filter((element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size > 1;
    }).map((element) => element.textContent),
  );

test('console at 1280 and 375 px: headers and names stay whole, a disabled 发布 looks disabled, a long toast spans 80 %', async ({ page, env }) => {
  const sound = {
    id: 1, slug: 'thunder', label: '远方的雷声与连绵不断的夏夜大雨', icon: '⛈️', sort_order: 10, enabled: true, filename: 'thunder.wav', url: `${env.service.origin}/releases/none.wav`,
    hint: '远雷与大雨，掩蔽杂音，适合长时间的专注阅读与写作，也适合午后小憩时放松心情，让注意力慢慢回到眼前要做的事情上来',
    credit: 'Freesound CC0 录音作者 thunder-lover 在二〇二一年夏天于江南小镇录制的现场素材，经过降噪与循环处理',
  };
  await injectFault(env, { method: 'GET', path: '/admin/ambient-sounds', status: 200, count: 10, body: [sound] });
  await openSignedIn(page, env, '/admin?tab=sounds', DEMO.admin);
  await page.locator('tr', { hasText: 'thunder.wav' }).waitFor();
  assert.deepEqual(await brokenTexts(page, 'div:not([hidden]) > .adm-tab .adm-table th'), []);

  await page.setViewportSize({ width: 375, height: 740 });
  await page.getByRole('tab', { name: '习惯模板' }).click();
  await page.locator('tr', { hasText: '晨读 20 分钟' }).waitFor();
  assert.deepEqual(await brokenTexts(page, 'div:not([hidden]) > .adm-tab .adm-name'), []);

  await page.getByRole('tab', { name: '应用更新' }).click();
  const publish = page.getByRole('button', { name: '发布', exact: true });
  assert.equal(await publish.isDisabled(), true);
  assert.deepEqual(await publish.evaluate((button) => [getComputedStyle(button).opacity, getComputedStyle(button).cursor]), ['0.55', 'not-allowed']);

  const refusal = '发布失败：服务器上找不到这个版本对应的安装包，请先用上传脚本把 Windows 和 Android 两个安装包都放到 /releases/ 目录下再试';
  await injectFault(env, { method: 'POST', path: '/admin/app/updates', status: 409, body: { detail: refusal } });
  await page.getByLabel('版本号').fill('9.8.7');
  await publish.click();
  const box = await page.locator('#dash-toast-host').getByText(`✕ ${refusal}`).boundingBox();
  assert.ok(Math.abs(box.width - 300) <= 1 && Math.abs(box.x + box.width / 2 - 375 / 2) <= 1, `toast ${JSON.stringify(box)}`);
});
