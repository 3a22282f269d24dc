import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';
import { signIn } from './signedIn.mjs';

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
