import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const CREDENTIALS = { key: 'k'.repeat(32), securityCode: 's'.repeat(32) };

const fresh = async () => {
  vi.resetModules();
  return import('./amap');
};
const scripts = () => Array.from(document.head.querySelectorAll('script'));

beforeEach(() => {
  delete window.AMap;
  delete window._AMapSecurityConfig;
  document.head.innerHTML = '';
});
afterEach(() => {
  delete window.AMap;
});

describe('loadMapScript', () => {
  it('fetches nothing without credentials and says the map is not configured', async () => {
    const { loadMapScript, MAP_NOT_CONFIGURED } = await fresh();
    await expect(loadMapScript({ key: '', securityCode: '' })).rejects.toThrow(MAP_NOT_CONFIGURED);
    await expect(loadMapScript({ key: 'k', securityCode: '' })).rejects.toThrow(MAP_NOT_CONFIGURED);
    expect(scripts()).toHaveLength(0);
  });

  it('sets the security code before adding one script that concurrent calls share', async () => {
    const { loadMapScript, mapScriptUrl } = await fresh();
    const first = loadMapScript(CREDENTIALS);
    const second = loadMapScript(CREDENTIALS);
    expect(second).toBe(first);
    expect(window._AMapSecurityConfig).toEqual({ securityJsCode: CREDENTIALS.securityCode });
    expect(scripts().map((s) => s.src)).toEqual([mapScriptUrl(CREDENTIALS.key)]);
    expect(mapScriptUrl('abc')).toBe('https://webapi.amap.com/maps?v=2.0&key=abc');
    const global = {} as never;
    window.AMap = global;
    scripts()[0].dispatchEvent(new Event('load'));
    await expect(first).resolves.toBe(global);
    await expect(loadMapScript(CREDENTIALS)).resolves.toBe(global);
  });

  it('tries again after a network failure', async () => {
    const { loadMapScript, SCRIPT_FAILED } = await fresh();
    const first = loadMapScript(CREDENTIALS);
    scripts()[0].dispatchEvent(new Event('error'));
    await expect(first).rejects.toThrow(SCRIPT_FAILED);
    const second = loadMapScript(CREDENTIALS);
    expect(second).not.toBe(first);
    expect(scripts()).toHaveLength(2);
  });

  it('keeps failing when the script loads without its global object', async () => {
    const { loadMapScript, GLOBAL_MISSING } = await fresh();
    const first = loadMapScript(CREDENTIALS);
    scripts()[0].dispatchEvent(new Event('load'));
    await expect(first).rejects.toThrow(GLOBAL_MISSING);
    await expect(loadMapScript(CREDENTIALS)).rejects.toThrow(GLOBAL_MISSING);
    expect(scripts()).toHaveLength(1);
  });
});
