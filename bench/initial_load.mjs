// What the first load transfers before the sign-in page is interactive: the
// entry page, the entry module with every module it imports statically, their
// stylesheets, the sign-in page's module (with its own static imports) and the
// shell's window binding that the sign-in card loads inside the desktop shell.
// Compressed with gzip and brotli (the shell embeds brotli). Not a test: prints
// the sizes against the 150 KB goal.
// usage: node bench/initial_load.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const GOAL_BYTES = 150 * 1024;
const SIGN_IN_PAGE = 'core/auth/LoginPage.tsx';
const WINDOW_BINDING = 'core/shell/window.ts';

const out = mkdtempSync(path.join(tmpdir(), 'orvane-bench-'));
try {
  execFileSync('npx', ['vite', 'build', '--outDir', out, '--emptyOutDir', '--manifest', 'manifest.json'], {
    cwd: path.join(ROOT, 'web'),
    stdio: 'ignore',
  });
  const manifest = JSON.parse(readFileSync(path.join(out, 'manifest.json'), 'utf8'));
  const entryKey = Object.keys(manifest).find((key) => manifest[key].isEntry);

  // A chunk and everything it needs before it runs: static imports and stylesheets.
  const files = new Set(['index.html']);
  const visit = (key) => {
    const chunk = manifest[key];
    if (!chunk || files.has(chunk.file)) return;
    files.add(chunk.file);
    for (const css of chunk.css ?? []) files.add(css);
    for (const imported of chunk.imports ?? []) visit(imported);
  };
  visit(entryKey);
  const entryOnly = new Set(files);
  visit(SIGN_IN_PAGE);
  visit(WINDOW_BINDING);

  const sizes = (file) => {
    const bytes = readFileSync(path.join(out, file));
    return {
      raw: bytes.length,
      gzip: gzipSync(bytes, { level: 9 }).length,
      brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    };
  };
  const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
  const total = { raw: 0, gzip: 0, brotli: 0 };
  console.log('file'.padEnd(44), 'raw'.padStart(10), 'gzip'.padStart(10), 'brotli'.padStart(10));
  for (const file of [...files].sort()) {
    const size = sizes(file);
    for (const key of Object.keys(total)) total[key] += size[key];
    const mark = entryOnly.has(file) ? '' : ' (sign-in)';
    console.log((file + mark).padEnd(44), kb(size.raw).padStart(10), kb(size.gzip).padStart(10), kb(size.brotli).padStart(10));
  }
  console.log('total'.padEnd(44), kb(total.raw).padStart(10), kb(total.gzip).padStart(10), kb(total.brotli).padStart(10));

  const pageChunks = Object.values(manifest).filter((chunk) => chunk.isDynamicEntry).map((chunk) => chunk.file);
  const leaked = pageChunks.filter((file) => entryOnly.has(file));
  console.log(`modules loaded on demand: ${pageChunks.length}; of them in the first load: ${leaked.length}`);
  console.log(`initial load gzip:   ${kb(total.gzip)} of ${kb(GOAL_BYTES)} goal, ratio ${(total.gzip / GOAL_BYTES).toFixed(2)}`);
  console.log(`initial load brotli: ${kb(total.brotli)} of ${kb(GOAL_BYTES)} goal, ratio ${(total.brotli / GOAL_BYTES).toFixed(2)}`);
} finally {
  rmSync(out, { recursive: true, force: true });
}
