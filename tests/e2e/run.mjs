// Runs every tests/e2e/*.spec.mjs against one built front end and one stand-in
// service; each test gets a reset service and a fresh browser profile.
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { openBrowser, registeredTests, startEnvironment, STEP_TIMEOUT_MS } from './lib.mjs';

// Ends a test that hangs; a test takes many steps.
const TEST_TIMEOUT_MS = 10 * STEP_TIMEOUT_MS;
const here = path.dirname(fileURLToPath(import.meta.url));
const only = process.argv[2];

for (const spec of readdirSync(here).filter((name) => name.endsWith('.spec.mjs')).sort()) {
  await import(pathToFileURL(path.join(here, spec)).href);
}
const tests = registeredTests().filter((t) => !only || t.name.includes(only));

function withTimeout(promise, ms, name) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${name}: no result after ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

const env = await startEnvironment();
let passed = 0;
let failed = 0;
try {
  for (const { name, run } of tests) {
    await env.service.reset();
    const browser = await openBrowser(env.workDir);
    try {
      await withTimeout(run({ page: browser.page, context: browser.context, env }), TEST_TIMEOUT_MS, name);
      passed += 1;
      console.log(`ok   ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}\n${error?.stack ?? error}`);
    } finally {
      await browser.close().catch(() => {});
    }
  }
} finally {
  await env.close();
}
console.log(`e2e: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
