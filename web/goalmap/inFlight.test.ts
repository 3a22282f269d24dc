import { describe, expect, it } from 'vitest';
import { deferred } from '../core/testing';
import { mapInFlight } from './inFlight';

describe('mapInFlight', () => {
  it('keeps at most the limit running and answers in item order, whatever order they finish in', async () => {
    const pending = new Map<number, ReturnType<typeof deferred<string>>>();
    let running = 0;
    let most = 0;
    const result = mapInFlight([1, 2, 3, 4, 5], 2, (item) => {
      running += 1;
      most = Math.max(most, running);
      const answer = deferred<string>();
      pending.set(item, answer);
      return answer.promise.finally(() => (running -= 1));
    });
    const settle = async (item: number) => {
      pending.get(item)!.resolve(`#${item}`);
      await new Promise((done) => setTimeout(done, 0));
    };
    expect([...pending.keys()]).toEqual([1, 2]);
    await settle(2);
    expect([...pending.keys()]).toEqual([1, 2, 3]);
    for (const item of [3, 1, 5, 4]) await settle(item);
    await expect(result).resolves.toEqual(['#1', '#2', '#3', '#4', '#5']);
    expect(most).toBe(2);
  });

  it('answers an empty list at once', async () => {
    await expect(mapInFlight([], 6, async () => 1)).resolves.toEqual([]);
  });
});
