/** An engine that takes a graph and answers it later; its work runs one request after the other. */
export interface QueuedEngine<Request, Answer> {
  layout(request: Request): Promise<Answer>;
}

/**
 * The engine kept at work on a small graph while nothing real is asked of it: one warm-up
 * after the other, each sent when the one before has answered, at most `runs` of them.
 * The first real request ends the warming, so it waits at most for the one warm-up the
 * engine is running then; a warm-up that fails ends it too.
 */
export function warmUntilAsked<Request, Answer>(
  engine: QueuedEngine<Request, Answer>,
  warmUp: Request,
  runs: number,
): QueuedEngine<Request, Answer> {
  let left = runs;
  let asked = false;
  const warm = () => {
    if (asked || left <= 0) return;
    left -= 1;
    engine.layout(warmUp).then(warm, () => {});
  };
  warm();
  return {
    layout(request) {
      asked = true;
      return engine.layout(request);
    },
  };
}
