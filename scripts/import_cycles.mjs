#!/usr/bin/env node
// Fails when the front end's imports go round in a circle: between folders (app,
// core, today, goalmap, records, analytics, admin), types and pages loaded on demand
// (`import('...')`) included, or between modules at run time (type-only imports are
// erased, and a page loaded on demand runs after its importer has loaded).
// Also fails when shipped code imports a folder it may not, lazily or not: app is the
// composition (entry, route table) and imports every feature; core is shared and
// imports no feature; a feature imports core and only the features it is built on
// (MAY_IMPORT); nothing shipped imports the tests' own folder, testing.
// Usage: node scripts/import_cycles.mjs [web folder]
import { readdirSync, readFileSync, existsSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';

const web = resolve(process.argv[2] ?? join(dirname(new URL(import.meta.url).pathname), '..', 'web'));
const FEATURES = ['app', 'core', 'today', 'goalmap', 'records', 'analytics', 'admin'];
/**
 * The folders each folder's shipped code may import besides its own: the app composes
 * them all, the goal map is built on the home page's plans kit, the "我的" page on
 * both of them.
 */
const MAY_IMPORT = {
  app: ['core', 'today', 'goalmap', 'records', 'analytics', 'admin'],
  core: [],
  today: ['core'],
  goalmap: ['core', 'today'],
  records: ['core', 'today', 'goalmap'],
  analytics: ['core'],
  admin: ['core'],
};
/** Static imports and re-exports of our own modules; group 1 is "type" for type-only ones. */
const IMPORT = /^\s*(?:import|export)\s+(type\s+)?[^'";]*?from\s*['"](\.[^'"]+)['"]|^\s*import\s*['"](\.[^'"]+)['"]/gm;
/** Modules loaded on demand: `import('./page')`. */
const LAZY_IMPORT = /\bimport\(\s*['"](\.[^'"]+)['"]\s*\)/g;

function sourcesUnder(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourcesUnder(path);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [path] : [];
  });
}

function resolveImport(from, specifier) {
  const base = resolve(dirname(from), specifier);
  const candidates = [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')];
  return candidates.find((path) => existsSync(path) && statSync(path).isFile() && /\.tsx?$/.test(path));
}

const featureOf = (path) => relative(web, path).split(sep)[0];
const isTest = (path) => /\.test\.tsx?$/.test(path);

/** Graphs of the shipped code (tests may reach across, nothing imports them back). */
const modules = new Map();
const runtime = new Map();
for (const feature of FEATURES) {
  for (const file of sourcesUnder(join(web, feature))) {
    if (isTest(file)) continue;
    const targets = new Set();
    const runtimeTargets = new Set();
    const text = readFileSync(file, 'utf8');
    for (const match of text.matchAll(IMPORT)) {
      const target = resolveImport(file, match[2] ?? match[3]);
      if (!target) continue;
      targets.add(target);
      if (!match[1]) runtimeTargets.add(target);
    }
    for (const match of text.matchAll(LAZY_IMPORT)) {
      const target = resolveImport(file, match[1]);
      if (target) targets.add(target);
    }
    modules.set(file, targets);
    runtime.set(file, runtimeTargets);
  }
}

/** Every cycle's nodes as found by a depth-first search over the graph (one per back edge). */
function cycles(graph) {
  const found = [];
  const state = new Map();
  const stack = [];
  const visit = (node) => {
    state.set(node, 'open');
    stack.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') found.push([...stack.slice(stack.indexOf(next)), next]);
      else if (!state.has(next)) visit(next);
    }
    stack.pop();
    state.set(node, 'done');
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}

const folders = new Map();
const witness = new Map();
for (const [file, targets] of modules) {
  for (const target of targets) {
    const [from, to] = [featureOf(file), featureOf(target)];
    if (from === to) continue;
    if (!folders.has(from)) folders.set(from, new Set());
    folders.get(from).add(to);
    if (!witness.has(`${from}>${to}`)) witness.set(`${from}>${to}`, `${relative(web, file)} -> ${relative(web, target)}`);
  }
}

let failed = false;
for (const [from, targets] of folders) {
  for (const to of targets) {
    if (MAY_IMPORT[from]?.includes(to)) continue;
    failed = true;
    console.error(`${from} may not import ${to}: ${witness.get(`${from}>${to}`)}`);
  }
}
for (const cycle of cycles(folders)) {
  failed = true;
  console.error(`folder cycle: ${cycle.join(' -> ')}`);
  for (let i = 0; i + 1 < cycle.length; i += 1) console.error(`  ${witness.get(`${cycle[i]}>${cycle[i + 1]}`)}`);
}
for (const cycle of cycles(runtime)) {
  failed = true;
  console.error(`module cycle: ${cycle.map((path) => relative(web, path)).join(' -> ')}`);
}
if (failed) process.exit(1);
console.log(`no import cycles among ${modules.size} modules in ${FEATURES.length} folders`);
