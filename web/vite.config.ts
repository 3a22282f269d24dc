import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { signInCardPlugin } from './signInCardPlugin.ts';

// One build-time setting, shared with the shell's HTTP scope (config/build.json).
// ORVANE_API_BASE overrides it for a build against another service.
const buildConfig = JSON.parse(readFileSync(new URL('../config/build.json', import.meta.url), 'utf8'));
const apiBase: string = process.env.ORVANE_API_BASE || buildConfig.api_base;
// The AMap JS API key and security code of the routes page's map; empty leaves the map unconfigured.
const amapKey: string = process.env.ORVANE_AMAP_KEY || buildConfig.amap_key || '';
const amapSecurityCode: string = process.env.ORVANE_AMAP_SECURITY_CODE || buildConfig.amap_security_code || '';

const define = {
  __API_BASE__: JSON.stringify(apiBase),
  __AMAP_KEY__: JSON.stringify(amapKey),
  __AMAP_SECURITY_CODE__: JSON.stringify(amapSecurityCode),
};

export default defineConfig({
  plugins: [react(), signInCardPlugin({ define, plugins: [react()] })],
  base: '/',
  define,
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    rolldownOptions: {
      output: {
        // The UI library (React, ReactDOM, React Router) in a module of its own,
        // preloaded by index.html next to the entry.
        codeSplitting: {
          groups: [{ name: 'ui-library', test: /node_modules[\\/](react|react-dom|react-router|react-router-dom|scheduler)[\\/]/ }],
        },
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
    setupFiles: ['./test-setup.ts'],
    // A test fails for a fault, not for a busy machine. The first test of a file
    // also pays for the file's warm-up (the first React render, the first role
    // query over the accessibility tree), several times longer than the tests
    // after it and many times longer again when the machine is loaded; the
    // time-outs only end a test that hangs.
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
