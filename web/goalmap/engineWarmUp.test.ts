import { describe, expect, it } from 'vitest';
import { warmUntilAsked } from './engineWarmUp';

/** An engine whose requests wait until the test answers the oldest one. */
function queuedEngine() {
  const asked: string[] = [];
  const pending: { answer: () => void; fail: () => void }[] = [];
  return {
    asked,
    layout(request: string) {
      asked.push(request);
      return new Promise<string>((resolve, reject) => {
        pending.push({ answer: () => resolve(`laid out ${request}`), fail: () => reject(new Error('engine failed')) });
      });
    },
    inFlight: () => pending.length,
    async answerOldest(failing = false) {
      const next = pending.shift();
      if (failing) next?.fail();
      else next?.answer();
      // Lets the answer's handlers run.
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
  };
}

describe('warmUntilAsked', () => {
  it('sends one warm-up at a time, the next when the last answered, up to the bound', async () => {
    const engine = queuedEngine();
    warmUntilAsked(engine, 'warm', 3);
    for (let answered = 0; answered < 3; answered += 1) {
      expect(engine.inFlight()).toBe(1);
      await engine.answerOldest();
    }
    expect(engine.asked).toEqual(['warm', 'warm', 'warm']);
    expect(engine.inFlight()).toBe(0);
  });

  it('a real request goes out at once, behind at most the warm-up in flight, and ends the warming', async () => {
    const engine = queuedEngine();
    const warmed = warmUntilAsked(engine, 'warm', 10);
    await engine.answerOldest();
    const answer = warmed.layout('map');
    expect(engine.asked).toEqual(['warm', 'warm', 'map']);
    await engine.answerOldest();
    await engine.answerOldest();
    await expect(answer).resolves.toBe('laid out map');
    expect(engine.asked).toEqual(['warm', 'warm', 'map']);
  });

  it('a failing warm-up ends the warming and leaves real requests to the engine', async () => {
    const engine = queuedEngine();
    const warmed = warmUntilAsked(engine, 'warm', 10);
    await engine.answerOldest(true);
    expect(engine.asked).toEqual(['warm']);
    const answer = warmed.layout('map');
    await engine.answerOldest();
    await expect(answer).resolves.toBe('laid out map');
  });
});
