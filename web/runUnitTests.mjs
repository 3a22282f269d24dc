// Runs the unit tests (arguments: Vitest's file filters) through Vitest's Node API.
//
// Vitest gives a test file's worker process a fixed minute to report that it has
// started; on a crowded machine some miss it ("[vitest-pool]: Failed to start forks
// worker … Timeout waiting for worker to respond") and their files never run. That is
// not a test result, so those files, and only those, run again with half as many
// workers at a time, and the run says so, for as long as each round runs some of them.
// A failed test, any other error, or a round in which no file could start fails the run.
import os from 'node:os';
import path from 'node:path';
import { startVitest } from 'vitest/node';

function isStartTimeout(error) {
  const startFailed = /^\[vitest-pool\]: (Failed to start \w+ worker|Timeout starting \w+ runner)/;
  if (!startFailed.test(error.message ?? '')) return false;
  // "Timeout starting … runner" is itself the time-out; "Failed to start" carries its cause.
  return !error.message.startsWith('[vitest-pool]: Failed') || /Timeout waiting for worker/.test(error.cause?.message ?? '');
}

// Vitest's reporter hooks: which files this round meant to run, which ran, what went wrong.
function roundRecord() {
  const record = { files: [], ran: new Set(), failed: false, errors: [] };
  record.reporter = {
    onTestRunStart(specifications) {
      record.files = specifications.map((spec) => spec.moduleId);
    },
    onTestRunEnd(modules, errors) {
      for (const module of modules) {
        const state = module.state();
        if (state === 'failed') record.failed = true;
        if (state === 'passed' || state === 'failed' || state === 'skipped') record.ran.add(module.moduleId);
      }
      record.errors = errors;
    },
  };
  return record;
}

async function runRound(filters, maxWorkers) {
  const record = roundRecord();
  // startVitest closes its own instance once the run is over.
  await startVitest('test', filters, { run: true, maxWorkers, reporters: ['default', record.reporter] });
  return record;
}

async function main(filters) {
  let pending = filters;
  let workers = Math.max(1, os.availableParallelism() - 1);
  for (let round = 1; ; round++) {
    console.log(`unit tests: round ${round}, ${workers} worker(s) at a time, load average ${os.loadavg()[0].toFixed(1)}`);
    const record = await runRound(pending, workers);
    if (record.files.length === 0) return 1;
    if (record.failed || !record.errors.every(isStartTimeout)) return 1;
    const unstarted = record.files.filter((file) => !record.ran.has(file));
    if (unstarted.length === 0) {
      if (round > 1) console.log(`unit tests: every file has now run and passed, in ${round} rounds`);
      return 0;
    }
    if (unstarted.length === record.files.length) {
      console.error(`unit tests: no file's worker started in round ${round}`);
      return 1;
    }
    console.log(
      `unit tests: the worker of ${unstarted.length} file(s) did not start in time on a busy machine; ` +
        `running only those again:\n  ${unstarted.map((file) => path.relative(process.cwd(), file)).join('\n  ')}`,
    );
    pending = unstarted;
    workers = Math.max(1, Math.floor(workers / 2));
  }
}

process.exitCode = await main(process.argv.slice(2));
