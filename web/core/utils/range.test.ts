import { describe, expect, it, vi } from 'vitest';
import { fetchRangeItems, fetchRangeMinutes } from './range';

type Session = { id: number; w?: number };

describe('range fetchers', () => {
  it('asks every window at once, skips failed ones and merges in window order', async () => {
    const calls: string[] = [];
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const list = vi.fn(async (start: string, end: string) => {
      calls.push(`${start}..${end}`);
      await gate;
      if (start === '2024-03-03') throw new Error('window down');
      const first = calls.indexOf(`${start}..${end}`);
      return { total_minutes: 10 * (first + 1), items: [{ id: first, w: first }, { id: 100 }] as Session[] };
    });
    const pending = fetchRangeMinutes(list, '2024-01-01', '2024-12-30');
    await vi.waitFor(() => expect(calls).toHaveLength(6));
    release();
    const { minutes, items } = await pending;
    expect(minutes).toBe(10 + 30 + 40 + 50 + 60);
    expect(items.map((item) => item.id)).toEqual([0, 100, 2, 3, 4, 5]);
  });

  it('answers nothing, without a request, for an empty range and when every window fails', async () => {
    const list = vi.fn(async () => ({ total_minutes: 5, items: [] as Session[] }));
    expect(await fetchRangeMinutes(list, '2024-03-10', '2024-03-09')).toEqual({ minutes: 0, items: [] });
    expect(list).not.toHaveBeenCalled();
    const failing = vi.fn((): Promise<{ items: Session[] }> => {
      throw new Error('thrown before any promise');
    });
    expect(await fetchRangeItems(failing, '2024-01-01', '2024-06-30')).toEqual([]);
    expect(failing).toHaveBeenCalledTimes(3);
  });

  it('keeps the first copy of an item two windows both return', async () => {
    const list = async (start: string) => ({ items: [{ id: 'shared', w: start }, { id: start }] });
    const items = await fetchRangeItems(list, '2024-01-01', '2024-03-03');
    expect(items).toEqual([{ id: 'shared', w: '2024-01-01' }, { id: '2024-01-01' }, { id: '2024-03-03' }]);
  });

  it('rejects a malformed day instead of looping', async () => {
    await expect(fetchRangeItems(async () => ({ items: [] }), '2024-1-1', '2024-03-03')).rejects.toThrow('日期格式无效');
  });
});
