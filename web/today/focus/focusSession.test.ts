import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../core/shell/fake';
import { formatClock, formatDuration } from './clock';
import type { FocusTarget } from './focusSession';
import { FOCUS_CARD_LABEL } from '../../core/env/environment';
import { PENDING_FOCUS_KEY, putPendingFocus, readPendingFocusList } from './pendingRecord';

const T0 = Date.UTC(2026, 2, 14, 8, 0, 0);
/** The signed-in account; records of the earlier single key are taken over by it. */
const USER = 42;
const HABIT: FocusTarget = { kind: 'habit', id: 7, title: '阅读', icon: '📖' };
const PLAN: FocusTarget = { kind: 'plan', id: 'p-3', title: '写周报' };
const FREE_UNTITLED: FocusTarget = { kind: 'free' };

let fake: FakeShell;
let cardOpen: boolean;

/** How the service answers a POST: stored, refused, or stored with the answer lost on the way back. */
type Answer = 'ok' | Error | 'plain-failure' | 'stored-then-timeout';

/**
 * A fresh focus timer module over a fake shell and a fake service: each POST is
 * answered as told, and GET /focus-sessions lists what the POSTs stored.
 */
async function load(platform: unknown = 'windows', answers: Answer[] = [], user: number | string | null = USER) {
  vi.resetModules();
  fake = installFakeShell('main');
  cardOpen = false;
  fake.handle('platform_os', () => {
    if (platform instanceof Error) throw platform.message;
    return platform;
  });
  fake.handle('plugin:window|get_all_windows', () => (cardOpen ? ['focus-card', 'main'] : ['main']));
  fake.handle('plugin:webview|create_webview_window', () => {
    cardOpen = true;
    return null;
  });
  fake.handle('plugin:window|close', () => {
    cardOpen = false;
    return null;
  });
  const api = await import('../../core/api');
  const { authStore } = await import('../../core/auth/authStore');
  authStore.setState({ user: user === null ? null : ({ id: user } as never) });
  let postCount = 0;
  const stored: Record<string, unknown>[] = [];
  const create = vi.spyOn(api.focusApi, 'create').mockImplementation(async (body) => {
    const answer = answers[postCount++] ?? 'ok';
    if (answer instanceof Error) throw answer;
    if (answer === 'plain-failure') throw 'down';
    const session = { id: `s${postCount}`, ...body };
    stored.push(session);
    if (answer === 'stored-then-timeout') throw new api.ApiError('请求超时，请稍后重试', 0);
    return session;
  });
  const list = vi.spyOn(api.focusApi, 'list').mockImplementation(async () => ({ total_minutes: 0, items: stored as never[] }));
  const mod = await import('./focusSession');
  await settle();
  return { ...mod, create, list, stored, machine: mod.focusSession };
}

async function settle() {
  for (let i = 0; i < 30; i += 1) await Promise.resolve();
}

/** The account's stored recovery records, oldest first. */
const pending = () => readPendingFocusList(USER);
const eventsSent = (name: string) =>
  fake.calls.filter((c) => c.cmd === 'plugin:event|emit' && c.args.event === name).map((c) => c.args.payload);

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
  fake.uninstall();
});

describe('focus timer transitions', () => {
  it('walks idle, setup, running, paused, running, finished, idle', async () => {
    const { machine } = await load();
    const phases: string[] = [];
    machine.subscribe((s) => phases.push(s.phase));
    machine.openSetup(HABIT);
    machine.start();
    machine.togglePause();
    machine.togglePause();
    machine.finishEarly();
    await settle();
    machine.closeFinished();
    expect(phases).toEqual(['setup', 'running', 'paused', 'running', 'running', 'finished', 'idle']);
    expect(machine.getState()).toMatchObject({ phase: 'idle', target: null, result: null, plannedMinutes: 25, savedVersion: 1 });
  });

  it.each([
    ['openSetup on a running period keeps it and notifies', (m: Machine) => m.openSetup(PLAN), 'running', 1],
    ['cancelSetup on a running period only notifies', (m: Machine) => m.cancelSetup(), 'running', 1],
    ['start on a running period does nothing', (m: Machine) => m.start(), 'running', 0],
    ['closeFinished on a running period does nothing', (m: Machine) => m.closeFinished(), 'running', 0],
    ['retrySave without a failed save does nothing', (m: Machine) => m.retrySave(), 'running', 0],
  ])('%s', async (_name, act, phase, notifications) => {
    const { machine } = await load();
    machine.openSetup(HABIT);
    machine.start();
    const seen = vi.fn();
    machine.subscribe(seen);
    act(machine);
    expect(seen).toHaveBeenCalledTimes(notifications);
    expect(machine.getState()).toMatchObject({ phase, target: HABIT });
  });

  it('stands in the free target when none is given, and cancelSetup returns to idle', async () => {
    const { machine } = await load();
    machine.openSetup();
    expect(machine.getState().target).toEqual({ kind: 'free', title: '自由专注' });
    machine.cancelSetup();
    expect(machine.getState().phase).toBe('idle');
  });

  it.each([
    ['abc', 25],
    [3, 5],
    [200, 180],
    [7.6, 8],
    ['45', 45],
    [null, 5],
  ])('planned minutes %j become %i', async (value, minutes) => {
    const { machine } = await load();
    machine.setPlannedMinutes(value);
    expect(machine.getState().plannedMinutes).toBe(minutes);
  });

  it('hands subscribers a copy of the state; a throwing subscriber does not stop the others', async () => {
    const { machine } = await load();
    const copies: unknown[] = [];
    machine.subscribe(() => {
      throw new Error('broken view');
    });
    machine.subscribe((s) => copies.push(s));
    machine.subscribe((s) => copies.push(s));
    expect(machine.subscribe(42 as never)).toBeTypeOf('function');
    machine.openSetup(HABIT);
    expect(copies).toHaveLength(2);
    (copies[0] as { target: FocusTarget }).target.title = 'changed';
    expect(machine.getState().target?.title).toBe('阅读');
  });
});

type Loaded = Awaited<ReturnType<typeof load>>;
type Machine = Loaded['machine'];

describe('finished periods and their bodies', () => {
  // Each script runs on a started period; times are seconds after the start.
  it.each([
    {
      name: 'finished early after 10 s',
      target: FREE_UNTITLED,
      minutes: 25,
      script: async (m: Machine) => {
        await vi.advanceTimersByTimeAsync(10_000);
        m.finishEarly();
      },
      body: { planned_minutes: 25, actual_seconds: 10, completed: false },
      followUp: 'none',
    },
    {
      name: 'a habit period that runs out',
      target: HABIT,
      minutes: 5,
      script: () => vi.advanceTimersByTimeAsync(300_000),
      body: { planned_minutes: 5, actual_seconds: 300, completed: true, habit_id: 7 },
      followUp: 'check_in',
    },
    {
      name: 'a plan period that runs out',
      target: PLAN,
      minutes: 5,
      script: () => vi.advanceTimersByTimeAsync(300_000),
      body: { planned_minutes: 5, actual_seconds: 300, completed: true, plan_id: 'p-3' },
      followUp: 'none',
    },
    {
      name: 'a 30 s pause is left out',
      target: { kind: 'free', title: '冥想' } as FocusTarget,
      minutes: 25,
      script: async (m: Machine) => {
        await vi.advanceTimersByTimeAsync(40_000);
        m.togglePause();
        await vi.advanceTimersByTimeAsync(30_000);
        m.togglePause();
        await vi.advanceTimersByTimeAsync(30_000);
        m.finishEarly();
      },
      body: { actual_seconds: 70, completed: false, title: '冥想' },
      followUp: 'none',
    },
    {
      name: 'finished while paused counts up to the pause',
      target: HABIT,
      minutes: 25,
      script: async (m: Machine) => {
        await vi.advanceTimersByTimeAsync(40_000);
        m.togglePause();
        await vi.advanceTimersByTimeAsync(100_000);
        m.finishEarly();
      },
      body: { actual_seconds: 40, completed: false, habit_id: 7 },
      followUp: 'none',
    },
    {
      name: 'a late tick never counts past the plan',
      target: HABIT,
      minutes: 5,
      script: async () => {
        vi.setSystemTime(T0 + 420_000);
        await vi.advanceTimersByTimeAsync(1000);
      },
      body: { actual_seconds: 300, completed: true },
      followUp: 'check_in',
    },
  ])('$name', async ({ target, minutes, script, body, followUp }) => {
    const { machine, create } = await load();
    machine.setPlannedMinutes(minutes);
    machine.openSetup(target);
    machine.start();
    await script(machine);
    await settle();
    expect(create).toHaveBeenCalledTimes(1);
    const sent = create.mock.calls[0][0] as Record<string, unknown>;
    expect(sent).toMatchObject({ ...body, started_at: '2026-03-14T08:00:00.000Z', sound: null });
    expect(['habit_id', 'plan_id', 'title'].filter((key) => key in sent).length).toBeLessThanOrEqual(1);
    if (target === FREE_UNTITLED) expect(Object.keys(sent)).not.toContain('title');
    const state = machine.getState();
    expect(state).toMatchObject({ phase: 'finished', saving: false, savedVersion: 1 });
    expect(state.result).toMatchObject({ followUp, error: null, pendingPayload: null, saved: { id: 's1' } });
  });

  it('sends one POST when the tick and the card finish at the same moment', async () => {
    const { machine, create } = await load();
    machine.setPlannedMinutes(5);
    machine.openSetup(HABIT);
    machine.start();
    create.mockImplementation(() => new Promise(() => {}));
    await vi.advanceTimersByTimeAsync(300_000);
    expect(machine.getState()).toMatchObject({ phase: 'running', saving: true });
    fake.fire('focus-card:done', null);
    await vi.advanceTimersByTimeAsync(3000);
    expect(create).toHaveBeenCalledTimes(1);
  });

  it('finishes a running period as completed when the card reports its deadline', async () => {
    const { machine, create } = await load();
    fake.fire('focus-card:done', null);
    expect(create).not.toHaveBeenCalled();
    machine.openSetup(PLAN);
    machine.start();
    await vi.advanceTimersByTimeAsync(1_499_000);
    fake.fire('focus-card:done', null);
    await settle();
    expect(create.mock.calls[0][0]).toMatchObject({ completed: true, actual_seconds: 1499, plan_id: 'p-3' });
  });
});

describe('save failures and the recovery record', () => {
  it('writes the record when a period starts and removes it once saved', async () => {
    const { machine } = await load();
    machine.setPlannedMinutes(30);
    machine.openSetup(HABIT);
    machine.start();
    expect(pending()).toEqual([{ startedAtMs: T0, plannedMinutes: 30, target: HABIT, sound: null, aliveAtMs: T0 }]);
    machine.finishEarly();
    await settle();
    expect(pending()).toEqual([]);
  });

  it.each([
    [new Error('网络异常，请稍后重试'), '网络异常，请稍后重试'],
    ['plain-failure' as const, '保存失败'],
  ])('keeps a failed save (%s) for a retry and for a later recovery', async (failure, message) => {
    const { machine, create } = await load('windows', [failure]);
    machine.openSetup(HABIT);
    machine.start();
    await vi.advanceTimersByTimeAsync(10_000);
    machine.finishEarly();
    await settle();
    const failed = machine.getState();
    expect(failed).toMatchObject({ phase: 'finished', saving: false, savedVersion: 0 });
    expect(failed.result).toMatchObject({ saved: null, error: message, followUp: 'none', actualSeconds: 10 });
    const body = failed.result!.pendingPayload;
    expect(body).toMatchObject({ actual_seconds: 10, completed: false, habit_id: 7 });
    expect(pending()).toMatchObject([{ startedAtMs: T0, target: HABIT, body }]);

    machine.retrySave();
    await settle();
    expect(create).toHaveBeenCalledTimes(2);
    expect(create.mock.calls[1][0]).toEqual(body);
    expect(machine.getState()).toMatchObject({ phase: 'finished', savedVersion: 1, result: { error: null } });
    expect(pending()).toEqual([]);
  });

  it.each([
    ['ok' as const, null],
    [new Error('服务器繁忙，请稍后重试'), { startedAtMs: T0, target: HABIT }],
  ])('a retry answered (%s) after the finished period was closed leaves the timer idle', async (retry, record) => {
    const { machine } = await load('windows', [new Error('网络异常，请稍后重试'), retry]);
    machine.openSetup(HABIT);
    machine.start();
    await vi.advanceTimersByTimeAsync(10_000);
    machine.finishEarly();
    await settle();
    machine.retrySave();
    machine.closeFinished();
    await settle();
    expect(machine.getState()).toMatchObject({ phase: 'idle', saving: false, result: null });
    expect(pending().map(({ startedAtMs, target }) => ({ startedAtMs, target }))).toEqual(record ? [record] : []);
    machine.openSetup(PLAN);
    expect(machine.getState()).toMatchObject({ phase: 'setup', target: PLAN });
  });

  it('saves a failed period closed with "later" as it was measured, not from its start time', async () => {
    const first = await load('windows', [new Error('服务器繁忙，请稍后重试')]);
    first.machine.openSetup(HABIT);
    first.machine.start();
    await vi.advanceTimersByTimeAsync(10_000);
    first.machine.finishEarly();
    await settle();
    first.machine.closeFinished();

    vi.setSystemTime(T0 + 2 * 3600_000);
    const next = await load();
    const saved = await next.machine.recoverPending();
    expect(next.create.mock.calls[0][0]).toMatchObject({ actual_seconds: 10, completed: false, habit_id: 7 });
    expect(saved).toMatchObject({ id: 's1' });
    expect(pending()).toEqual([]);
  });
});

describe('recovering a period lost with the page', () => {
  const record = (ageMs: number, extra: object = {}) =>
    JSON.stringify({ startedAtMs: T0 - ageMs, plannedMinutes: 25, target: HABIT, sound: null, ...extra });

  it.each([
    { name: 'younger than a minute is dropped', stored: record(30_000), answer: null, body: null, left: false },
    {
      name: 'two hours old is saved as completed',
      stored: record(2 * 3600_000),
      answer: { id: 's1' },
      body: { planned_minutes: 25, actual_seconds: 1500, completed: true, habit_id: 7 },
      left: false,
    },
    {
      name: 'ten minutes old is saved as unfinished',
      stored: record(600_000),
      answer: { id: 's1' },
      body: { actual_seconds: 600, completed: false, started_at: '2026-03-14T07:50:00.000Z' },
      left: false,
    },
    { name: 'not JSON is left alone', stored: '{oops', answer: null, body: null, left: true },
    { name: 'without a target is left alone', stored: record(600_000, { target: null }), answer: null, body: null, left: true },
    { name: 'without a start is left alone', stored: record(600_000, { startedAtMs: '1' }), answer: null, body: null, left: true },
  ])('a record $name', async ({ stored, answer, body, left }) => {
    localStorage.setItem(PENDING_FOCUS_KEY, stored);
    const { machine, create } = await load();
    const saved = await machine.recoverPending();
    if (answer) expect(saved).toMatchObject(answer);
    else expect(saved).toBeNull();
    if (body) expect(create.mock.calls[0][0]).toMatchObject(body);
    else expect(create).not.toHaveBeenCalled();
    expect(localStorage.getItem(PENDING_FOCUS_KEY)).toBe(left ? stored : null);
  });

  it('leaves the record of this page\'s own period alone', async () => {
    const { machine, create } = await load();
    machine.openSetup(HABIT);
    machine.start();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(await machine.recoverPending()).toBeNull();
    expect(create).not.toHaveBeenCalled();
    expect(pending()).toMatchObject([{ startedAtMs: T0 }]);
  });

  it('rejects with the API error and keeps the record when the save fails', async () => {
    localStorage.setItem(PENDING_FOCUS_KEY, record(600_000));
    const { machine } = await load('windows', [new Error('登录已过期，请重新登录')]);
    await expect(machine.recoverPending()).rejects.toThrow('登录已过期，请重新登录');
    expect(pending()).toMatchObject([{ startedAtMs: T0 - 600_000 }]);
  });

  it('keeps the record of a period started while the recovery was saving', async () => {
    localStorage.setItem(PENDING_FOCUS_KEY, record(600_000));
    const { machine, create } = await load();
    let answer!: (value: unknown) => void;
    create.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const recovery = machine.recoverPending();
    expect(machine.recoverPending()).toBe(recovery);
    await settle();
    machine.openSetup(PLAN);
    machine.start();
    answer({ id: 'old' });
    await recovery;
    expect(create).toHaveBeenCalledTimes(1);
    expect(pending()).toMatchObject([{ startedAtMs: T0, target: PLAN }]);
  });
});

describe('every unsaved period reaches the service once', () => {
  const STARTED = '2026-03-14T07:50:00.000Z';
  const lost = (ageMs: number, extra: object = {}) => ({
    startedAtMs: T0 - ageMs,
    plannedMinutes: 25,
    target: HABIT,
    sound: null,
    ...extra,
  });
  const store = (value: unknown) => localStorage.setItem(PENDING_FOCUS_KEY, JSON.stringify(value));

  it('a retry after a save that landed but whose answer was lost finds it instead of posting again', async () => {
    const { machine, create, stored } = await load('windows', ['stored-then-timeout']);
    machine.openSetup(HABIT);
    machine.start();
    await vi.advanceTimersByTimeAsync(10_000);
    machine.finishEarly();
    await settle();
    expect(machine.getState().result).toMatchObject({ saved: null, error: '请求超时，请稍后重试' });
    machine.retrySave();
    await settle();
    expect(create).toHaveBeenCalledTimes(1);
    expect(stored).toHaveLength(1);
    expect(machine.getState()).toMatchObject({ phase: 'finished', savedVersion: 1, result: { saved: { id: 's1' }, error: null } });
    expect(pending()).toEqual([]);
  });

  it('a retry whose look-up fails posts nothing and reports the failure', async () => {
    const { machine, create, list } = await load('windows', [new Error('网络异常，请稍后重试')]);
    machine.openSetup(HABIT);
    machine.start();
    machine.finishEarly();
    await settle();
    list.mockRejectedValueOnce(new Error('服务器繁忙，请稍后重试'));
    machine.retrySave();
    await settle();
    expect(create).toHaveBeenCalledTimes(1);
    expect(machine.getState().result).toMatchObject({ saved: null, error: '服务器繁忙，请稍后重试' });
    expect(pending()).toHaveLength(1);
  });

  // Each case stores records as a window would have left them, then recovers.
  it.each([
    {
      name: 'a period another window still holds is left alone',
      records: [lost(600_000, { aliveAtMs: T0 - 20_000 })],
      already: false,
      posts: 0,
      left: [T0 - 600_000],
    },
    {
      name: 'a period whose window stopped marking it alive is recovered',
      records: [lost(600_000, { aliveAtMs: T0 - 200_000 })],
      already: false,
      posts: 1,
      left: [],
    },
    {
      name: 'a period whose save went out moments ago is left for later',
      records: [lost(600_000, { sendingSinceMs: T0 - 5_000 })],
      already: false,
      posts: 0,
      left: [T0 - 600_000],
    },
    {
      name: 'a period whose save landed after the page went away is only dropped',
      records: [lost(600_000, { sendingSinceMs: T0 - 90_000 })],
      already: true,
      posts: 0,
      left: [],
    },
    {
      name: 'several periods are each recovered, oldest first',
      records: [lost(600_000, { body: { planned_minutes: 25, actual_seconds: 10, started_at: STARTED, completed: false, sound: null } }), lost(3600_000)],
      already: false,
      posts: 2,
      left: [],
    },
    {
      name: 'the single record of the earlier version is read as a list of one',
      records: lost(600_000),
      already: false,
      posts: 1,
      left: [],
    },
  ])('$name', async ({ records, already, posts, left }) => {
    store(records);
    const { machine, create, stored } = await load();
    if (already) stored.push({ id: 'earlier', started_at: STARTED, planned_minutes: 25, actual_seconds: 600, completed: false });
    const saved = await machine.recoverPending();
    expect(create).toHaveBeenCalledTimes(posts);
    if (already) expect(saved).toMatchObject({ id: 'earlier' });
    if (posts === 2) expect(create.mock.calls.map((call) => (call[0] as { started_at: string }).started_at)).toEqual(['2026-03-14T07:00:00.000Z', STARTED]);
    expect(pending().map((r) => r.startedAtMs)).toEqual(left);
  });

  it('one failed recovery keeps its record, saves the others and then rejects', async () => {
    store([lost(3600_000), lost(600_000)]);
    const { machine, create } = await load('windows', [new Error('服务器繁忙，请稍后重试'), 'ok']);
    await expect(machine.recoverPending()).rejects.toThrow('服务器繁忙，请稍后重试');
    expect(create).toHaveBeenCalledTimes(2);
    expect(pending()).toEqual([lost(3600_000)]);
  });

  it('a failed save closed with "later" survives the next period and is recovered with it kept apart', async () => {
    const first = await load('windows', [new Error('服务器繁忙，请稍后重试'), 'ok']);
    first.machine.openSetup(HABIT);
    first.machine.start();
    await vi.advanceTimersByTimeAsync(10_000);
    first.machine.finishEarly();
    await settle();
    first.machine.closeFinished();
    first.machine.openSetup(PLAN);
    first.machine.start();
    expect(pending().map((r) => r.startedAtMs)).toEqual([T0, T0 + 10_000]);
    expect(await first.machine.recoverPending()).toMatchObject({ id: 's2' });
    expect(first.create.mock.calls[1][0]).toMatchObject({ actual_seconds: 10, habit_id: 7 });
    expect(pending()).toMatchObject([{ startedAtMs: T0 + 10_000, target: PLAN }]);
  });

  it('the running window keeps its record alive, and lets it go when the page goes away', async () => {
    const { machine } = await load();
    machine.openSetup(HABIT);
    machine.start();
    machine.togglePause();
    await vi.advanceTimersByTimeAsync(300_000);
    expect(pending()[0].aliveAtMs).toBeGreaterThanOrEqual(T0 + 290_000);
    window.dispatchEvent(new Event('pagehide'));
    expect(pending()[0]).not.toHaveProperty('aliveAtMs');
  });
});

describe('a save cut off by a reload', () => {
  // The POST of the finished period never comes back; the page is reloaded and recovers half an hour later.
  it.each([
    { name: 'finished early at 2 minutes', run: (m: Machine) => (vi.advanceTimersByTime(120_000), m.finishEarly()), body: { actual_seconds: 120, completed: false } },
    { name: 'run out', run: () => vi.advanceTimersByTime(1_500_000), body: { actual_seconds: 1500, completed: true } },
  ])('posts the finished body once: $name', async ({ run, body }) => {
    const first = await load();
    first.create.mockImplementation(() => new Promise(() => {}));
    first.machine.openSetup(HABIT);
    first.machine.start();
    run(first.machine);
    await settle();
    expect(first.create).toHaveBeenCalledTimes(1);

    vi.setSystemTime(T0 + 1_500_000 + 1_800_000);
    const next = await load();
    await next.machine.recoverPending();
    expect(next.create).toHaveBeenCalledTimes(1);
    expect(next.create.mock.calls[0][0]).toEqual(first.create.mock.calls[0][0]);
    expect(next.create.mock.calls[0][0]).toMatchObject({ ...body, planned_minutes: 25, habit_id: 7 });
    expect(pending()).toEqual([]);
  });
});

describe('periods across accounts and windows', () => {
  const lostPeriod = { startedAtMs: T0 - 600_000, plannedMinutes: 25, target: HABIT, sound: null } as const;

  it.each([
    { name: 'another account waits for its own', user: 'u-other', posts: 0, left: [T0 - 600_000] },
    { name: 'nobody signed in recovers nothing', user: null, posts: 0, left: [T0 - 600_000] },
    { name: 'the account that measured it saves it', user: USER, posts: 1, left: [] },
  ])('a lost period of one account: $name', async ({ user, posts, left }) => {
    putPendingFocus(USER, lostPeriod);
    const { machine, create } = await load('windows', [], user);
    await machine.recoverPending();
    expect(create).toHaveBeenCalledTimes(posts);
    expect(pending().map((r) => r.startedAtMs)).toEqual(left);
  });

  it('a period started by one account is kept under it after a switch of account', async () => {
    const { machine } = await load('windows', [new Error('服务器繁忙，请稍后重试')]);
    machine.openSetup(HABIT);
    machine.start();
    const { authStore } = await import('../../core/auth/authStore');
    authStore.setState({ user: { id: 'u-other' } as never });
    machine.finishEarly();
    await settle();
    expect(pending()).toMatchObject([{ startedAtMs: T0, body: { habit_id: 7 } }]);
    expect(readPendingFocusList('u-other')).toEqual([]);
  });

  it('two windows recovering at the same moment send a lost period once', async () => {
    const held = new Set<string>();
    const locks = {
      async request(name: string, _options: unknown, work: (lock: object | null) => Promise<unknown>) {
        if (held.has(name)) return work(null);
        held.add(name);
        try {
          return await work({ name });
        } finally {
          held.delete(name);
        }
      },
    };
    Object.defineProperty(navigator, 'locks', { value: locks, configurable: true });
    try {
      putPendingFocus(USER, lostPeriod);
      const one = await load();
      const two = await load();
      await Promise.all([one.machine.recoverPending(), two.machine.recoverPending()]);
      expect(one.create.mock.calls.length + two.create.mock.calls.length).toBe(1);
      expect(pending()).toEqual([]);
    } finally {
      delete (navigator as { locks?: unknown }).locks;
    }
  });

  it('a retry after a failed save posts its period though another window saved one in the same second', async () => {
    const { machine, create, stored } = await load('windows', [new Error('服务暂时不可用')]);
    vi.setSystemTime(T0 + 200);
    machine.openSetup(HABIT);
    machine.start();
    await vi.advanceTimersByTimeAsync(600_000);
    machine.finishEarly();
    await settle();
    stored.push({ id: 'b', started_at: '2026-03-14T08:00:00.600Z', planned_minutes: 25, actual_seconds: 300, completed: false, habit_id: 7 });
    machine.retrySave();
    await settle();
    expect(create).toHaveBeenCalledTimes(2);
    expect(create.mock.calls[1][0]).toMatchObject({ started_at: '2026-03-14T08:00:00.200Z', actual_seconds: 600 });
    expect(machine.getState().result).toMatchObject({ saved: { id: 's2' }, error: null });
  });
});

describe('the countdown outside the page', () => {
  const cardCalls = () => fake.calls.map((c) => c.cmd).filter((cmd) => /window|webview|island/.test(cmd));

  it('opens the focus card on windows, follows pause and resume, and closes it once saved', async () => {
    const { machine } = await load('windows');
    machine.setPlannedMinutes(5);
    machine.openSetup(HABIT);
    machine.start();
    await settle();
    // The window the front end shows the card page in, floating: frameless, of fixed size, above the others, not in the taskbar.
    expect(fake.calls.find((c) => c.cmd === 'plugin:webview|create_webview_window')?.args).toMatchObject({
      label: FOCUS_CARD_LABEL,
      resizable: false,
      decorations: false,
      alwaysOnTop: true,
      skipTaskbar: true,
    });
    expect(cardCalls()).toEqual([
      'plugin:window|get_all_windows',
      'plugin:webview|create_webview_window',
      'plugin:window|show',
      'plugin:window|set_focus',
    ]);
    const running = { label: '阅读', icon: '📖', deadlineMs: T0 + 300_000, totalSec: 300, phase: 'running' };
    expect(eventsSent('focus-sync')).toEqual([running]);

    await vi.advanceTimersByTimeAsync(60_000);
    machine.togglePause();
    await vi.advanceTimersByTimeAsync(20_000);
    const paused = { ...running, deadlineMs: T0 + 300_000, phase: 'paused', frozenRemainingSec: 240 };
    expect(eventsSent('focus-sync').at(-1)).toEqual(paused);

    // A card that loads late asks again and gets the last payload.
    fake.fire('focus-card:ready', null);
    await settle();
    expect(eventsSent('focus-sync').at(-1)).toEqual(paused);

    machine.togglePause();
    await settle();
    expect(eventsSent('focus-sync').at(-1)).toEqual({ ...running, deadlineMs: T0 + 80_000 + 240_000 });
    expect(cardCalls().filter((cmd) => cmd === 'plugin:webview|create_webview_window')).toHaveLength(1);

    machine.finishEarly();
    await settle();
    expect(cardOpen).toBe(false);
    const count = eventsSent('focus-sync').length;
    fake.fire('focus-card:ready', null);
    await settle();
    expect(eventsSent('focus-sync')).toHaveLength(count);
  });

  it('closes a card that is still being created when the period ends at once', async () => {
    const { machine } = await load('windows');
    machine.openSetup(HABIT);
    machine.start();
    machine.finishEarly();
    await settle();
    expect(machine.getState().phase).toBe('finished');
    expect(cardOpen).toBe(false);
  });

  it.each([
    ['android', ['island_start', 'island_stop', 'island_start', 'island_stop']],
    ['linux', []],
    ['haiku', []],
    [new Error('no shell'), []],
  ])('on %s the countdown calls are %j', async (platform, expected) => {
    const { machine } = await load(platform);
    machine.setPlannedMinutes(5);
    machine.openSetup(HABIT);
    machine.start();
    machine.togglePause();
    machine.togglePause();
    machine.finishEarly();
    await settle();
    expect(machine.getState().phase).toBe('finished');
    expect(cardCalls()).toEqual(expected);
    if (platform === 'android') {
      expect(fake.calls.find((c) => c.cmd === 'island_start')?.args).toEqual({ seconds: 300, label: '阅读' });
    }
  });
});

describe('time texts', () => {
  it.each([
    [0, '00:00'],
    [-5, '00:00'],
    [59.2, '01:00'],
    [3600, '1:00:00'],
    [5999, '1:39:59'],
    [Number.NaN, '00:00'],
  ])('formatClock(%d) is %s', (seconds, text) => expect(formatClock(seconds)).toBe(text));

  it.each([
    [45, '45 秒'],
    [60, '1 分钟'],
    [61, '1 分 1 秒'],
    [3600, '1 小时'],
    [3661, '1 小时 1 分'],
    [-3, '0 秒'],
  ])('formatDuration(%d) is %s', (seconds, text) => expect(formatDuration(seconds)).toBe(text));
});
