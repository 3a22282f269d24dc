/** A promise that the test settles itself, to hold an answer back until it wants it. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Animation frames run by hand in tests: `next` queues a callback, `run` runs one frame. */
export function framesByHand() {
  let queued: (() => void)[] = [];
  return {
    next: (run: () => void) => void queued.push(run),
    run() {
      const now = queued;
      queued = [];
      for (const run of now) run();
    },
    /** How many callbacks wait for the next frame. */
    get asked() {
      return queued.length;
    },
  };
}
