import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { todayLocal } from '../../core/utils';
import { DRAFTS_STORAGE_KEY, clearDraft, loadDraft, saveDraft } from './drafts';

const stored = () => JSON.parse(localStorage.getItem(DRAFTS_STORAGE_KEY) ?? '{}');

describe('completion drafts', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.useRealTimers());

  it('offers a draft while the base it was typed over is unchanged', () => {
    const base = { mood: 4, summary: '原来的' };
    saveDraft('plan:7', { mood: 2, summary: '新写的' }, base);
    expect(loadDraft('plan:7', base)).toEqual({ mood: 2, summary: '新写的' });
    expect(loadDraft('plan:7', { mood: 5, summary: '原来的' })).toEqual({ mood: 5, summary: '原来的' });
    expect(loadDraft('plan:7', { mood: 4, summary: '别处改过' })).toEqual({ mood: 4, summary: '别处改过' });
    expect(loadDraft('plan:8', base)).toEqual({ mood: 4, summary: '原来的' });
  });

  it('normalises the base: null mood stays null, a missing summary is empty', () => {
    saveDraft('habit:1', { mood: 9, summary: null }, { mood: null, summary: null });
    expect(stored()[`${todayLocal()}:habit:1`]).toMatchObject({ mood: 3, summary: '', baseMood: null, baseSummary: '' });
    expect(loadDraft('habit:1', { mood: null, summary: null })).toEqual({ mood: 3, summary: '' });
  });

  it('forgets a cleared draft and never offers one of yesterday', () => {
    const base = { mood: null, summary: null };
    saveDraft('plan:1', { mood: 5, summary: 'a' }, base);
    clearDraft('plan:1');
    expect(loadDraft('plan:1', base)).toEqual({ mood: null, summary: '' });

    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 2, 6, 22));
    saveDraft('plan:1', { mood: 5, summary: '昨天' }, base);
    vi.setSystemTime(new Date(2024, 2, 7, 8));
    expect(loadDraft('plan:1', base)).toEqual({ mood: null, summary: '' });
  });

  it('keeps the 50 newest drafts', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    for (let i = 0; i < 51; i++) {
      vi.setSystemTime(new Date(2024, 2, 7, 9, 0, i));
      saveDraft(`plan:${i}`, { mood: 4, summary: `#${i}` }, { mood: null, summary: null });
    }
    expect(Object.keys(stored())).toHaveLength(50);
    expect(loadDraft('plan:0', { mood: null, summary: null }).summary).toBe('');
    expect(loadDraft('plan:1', { mood: null, summary: null }).summary).toBe('#1');
  });

  it.each([
    ['not JSON', '{oops'],
    ['an array', '[1,2]'],
    ['a broken entry', JSON.stringify({ [`${todayLocal()}:plan:1`]: { mood: 'x', summary: 3 } })],
  ])('reads %s as no draft', (_name, raw) => {
    localStorage.setItem(DRAFTS_STORAGE_KEY, raw);
    expect(loadDraft('plan:1', { mood: 2, summary: 's' })).toEqual({ mood: 2, summary: 's' });
  });

  it('keeps no draft for an item without id', () => {
    saveDraft('plan:', { mood: 5, summary: 'x' }, { mood: null, summary: null });
    saveDraft('', { mood: 5, summary: 'x' }, { mood: null, summary: null });
    expect(localStorage.getItem(DRAFTS_STORAGE_KEY)).toBeNull();
  });

  it('works on when storage refuses writes', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(() => saveDraft('plan:1', { mood: 5, summary: 'x' }, { mood: null, summary: null })).not.toThrow();
    setItem.mockRestore();
  });
});

describe('drafts follow the service\'s day', () => {
  afterEach(() => vi.useRealTimers());

  it('keeps a draft over the device\'s midnight while the service\'s day goes on, and drops it on the service\'s next day', async () => {
    vi.resetModules();
    const api = await import('../../core/api');
    const drafts = await import('./drafts');
    localStorage.clear();
    const base = { mood: null, summary: null };
    vi.useFakeTimers({ toFake: ['Date'] });
    api.noteServiceDay({ today: '2024-03-07' });
    vi.setSystemTime(new Date(2024, 2, 6, 23, 50));
    drafts.saveDraft('habit:1', { mood: 5, summary: '跑完了' }, base);
    vi.setSystemTime(new Date(2024, 2, 7, 0, 10));
    expect(drafts.loadDraft('habit:1', base)).toEqual({ mood: 5, summary: '跑完了' });
    api.noteServiceDay({ today: '2024-03-08' });
    expect(drafts.loadDraft('habit:1', base)).toEqual({ mood: null, summary: '' });
  });
});
