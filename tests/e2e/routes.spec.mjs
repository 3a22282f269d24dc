import assert from 'node:assert/strict';
import { DEMO, test } from './lib.mjs';

const LAKE_WALK = 'https://surl.amap.com/2wXhLakeWalk';

/** Requests leaving loopback are answered locally with an empty page and noted. */
async function stayOffline(context) {
  const outside = [];
  await context.route(
    (url) => url.hostname !== '127.0.0.1',
    (route) => {
      outside.push(route.request().url());
      return route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>offline</title>' });
    },
  );
  return outside;
}

test('a user imports a fixture route, sees it listed and previewed; the unconfigured map says so', async ({ page, context, env }) => {
  const outside = await stayOffline(context);
  await page.goto(`${env.site}/login`);
  await page.getByLabel('用户码 / 邮箱').fill(DEMO.user.user_code);
  await page.getByLabel('密码').fill(DEMO.user.password);
  await page.getByRole('button', { name: '登录' }).click();
  await page.waitForURL(`${env.site}/`);
  await page.getByRole('link', { name: '路线' }).first().click();
  await page.waitForURL(`${env.site}/routes`);

  await page.getByRole('button', { name: '＋导入' }).click();
  const form = page.getByRole('dialog', { name: '导入路线' });
  await form.getByLabel('分享链接').fill(LAKE_WALK);
  await form.getByRole('button', { name: '导入', exact: true }).click();
  await page.locator('#dash-toast-host').getByText(/^✓ 已导入「断桥残雪 → 雷峰塔」（\d+ 个轨迹点）$/).waitFor();

  const first = page.locator('.route-item').first();
  await first.getByText('断桥残雪 → 雷峰塔').waitFor();
  await first.getByText(/^步行 · \d+\.\d km · 约 \d+ 分钟$/).waitFor();
  const preview = page.frameLocator('iframe[title="路线预览：断桥残雪 → 雷峰塔"]');
  await preview.locator('title').waitFor({ state: 'attached' });
  const src = await page.locator('iframe').getAttribute('src');
  assert.match(src, /\/ssr\/embed\/dir\?from=120\.151646,30\.259016,.+&type=walk&policy=1&platform=pc&src=orvane_route&via=/);
  await page.getByText(/途经点仅驾车模式生效，步行模式下/).waitFor();

  await first.getByRole('button', { name: '地图' }).click();
  await page.getByRole('alert').getByText(/地图未配置/).waitFor();
  assert.deepEqual(outside.filter((url) => !url.includes('/ssr/embed/dir')), [], 'only the embed page was asked for');
});
