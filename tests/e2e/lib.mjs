// Browser end-to-end harness: builds the front end against a stand-in service
// on a free loopback port, serves the build from a tiny static server, and
// drives Debian's chromium through playwright-core.
import { spawn } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = path.join(ROOT, 'web');
const require = createRequire(path.join(WEB, 'package.json'));
const { chromium } = require('playwright-core');

export const CHROMIUM = process.env.ORVANE_CHROMIUM || '/usr/bin/chromium';
/**
 * How long one step waits for the page or the service. A test fails for a fault,
 * not for a busy machine: at a load many times the cores, loading a page took
 * longer than the 15 s steps had; a step whose result never comes still fails.
 */
export const STEP_TIMEOUT_MS = 120_000;
export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const STANDIN = process.env.ORVANE_STANDIN || path.join(ROOT, 'build/service/orvane-standin');

/** The demo accounts the stand-in seeds (its built-in settings). */
export const DEMO = (() => {
  const settings = JSON.parse(readFileSync(path.join(ROOT, 'service/settings.example.json'), 'utf8'));
  return { user: settings.demo_user, admin: settings.demo_admin };
})();

const tests = [];

/** Registers a test; `run` gets { page, env }. */
export function test(name, run) {
  tests.push({ name, run });
}

export function registeredTests() {
  return tests;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function run(command, args, options) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve(output) : reject(new Error(`${command} ${args.join(' ')} failed:\n${output}`))));
  });
}

/** Builds the front end for a service address into a folder of its own. */
export async function buildFrontEnd(apiBase, outDir) {
  await run('npx', ['vite', 'build', '--outDir', outDir, '--emptyOutDir'], {
    cwd: WEB,
    env: { ...process.env, ORVANE_API_BASE: apiBase },
  });
}

async function waitFor(condition, what, timeoutMs = STEP_TIMEOUT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await condition()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** Starts the stand-in service in test mode on a loopback port with a fresh database. */
export async function startService(port, dbPath, executable = STANDIN) {
  if (!existsSync(executable)) throw new Error(`stand-in service not built: ${executable}`);
  const child = spawn(executable, ['--port', String(port), '--db', dbPath, '--test-mode'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  let exited = null;
  child.on('exit', (code) => (exited = code));
  const origin = `http://127.0.0.1:${port}`;
  await waitFor(async () => {
    if (exited !== null) throw new Error(`stand-in exited with ${exited}:\n${output}`);
    try {
      await fetch(`${origin}/api/v1/auth/me`);
      return true;
    } catch {
      return false;
    }
  }, 'the stand-in service');
  return {
    origin,
    api: `${origin}/api/v1`,
    async reset() {
      const answer = await fetch(`${origin}/__test/reset`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: '{}',
      });
      if (!answer.ok) throw new Error(`reset failed: ${answer.status}`);
    },
    stop() {
      if (exited !== null) return Promise.resolve();
      return new Promise((resolve) => {
        child.once('exit', resolve);
        child.kill('SIGTERM');
      });
    },
  };
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
};

/** Serves a built front end on loopback; paths that name no file get index.html. */
export function serveStatic(folder) {
  const server = createServer((req, res) => {
    const pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = path.join(folder, path.normalize(pathname));
    if (!file.startsWith(folder + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      file = path.join(folder, 'index.html');
    }
    res.writeHead(200, { 'Content-Type': CONTENT_TYPES[path.extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        origin: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

/** A fresh browser profile: its own user-data dir, so storage never leaks between tests. */
export async function openBrowser(workDir, extraFlags = []) {
  const profile = mkdtempSync(path.join(workDir, 'profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: [...CHROMIUM_FLAGS, ...extraFlags],
    viewport: { width: 1280, height: 800 },
    locale: 'zh-CN',
  });
  context.setDefaultTimeout(STEP_TIMEOUT_MS);
  const page = context.pages()[0] ?? (await context.newPage());
  return { context, page, close: () => context.close() };
}

/** Everything the specs share: the service, the served build and a scratch folder. */
export async function startEnvironment() {
  const workDir = mkdtempSync(path.join(tmpdir(), 'orvane-e2e-'));
  const port = await freePort();
  const closers = [];
  try {
    const apiBase = `http://127.0.0.1:${port}/api/v1`;
    const dist = path.join(workDir, 'dist');
    await buildFrontEnd(apiBase, dist);
    const service = await startService(port, path.join(workDir, 'standin.sqlite3'));
    closers.push(() => service.stop());
    const site = await serveStatic(dist);
    closers.push(() => site.close());
    return {
      workDir,
      service,
      site: site.origin,
      close: async () => {
        for (const close of closers.reverse()) await close();
        rmSync(workDir, { recursive: true, force: true });
      },
    };
  } catch (error) {
    for (const close of closers.reverse()) await close();
    rmSync(workDir, { recursive: true, force: true });
    throw error;
  }
}
