// @vitest-environment node
/*
 * Every API method against the stand-in service: each call must succeed on a
 * route the service has, with the request the service's request log shows.
 * Skipped when the service binary isn't built.
 */
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { apiClient } from './client';
import { tokenStore } from '../env';
import { ApiError } from './ApiError';
import { api } from './endpoints';
import { TEXT_LIMITS } from './textLimits';

declare const process: { env: Record<string, string | undefined> };

const BINARY = process.env.ORVANE_STANDIN_BIN ?? new URL('../../../build/service/orvane-standin', import.meta.url).pathname;
const present = existsSync(BINARY);

interface Logged {
  method: string;
  path: string;
  query: Record<string, string>;
  body: unknown;
}

type Answer = Record<string, unknown>;

/** A plain in-memory local storage for the token store under Node. */
function installMemoryStorage(): void {
  const items = new Map<string, string>();
  (globalThis as { localStorage?: unknown }).localStorage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, String(value)),
    removeItem: (key: string) => void items.delete(key),
  };
}

let service: ChildProcess | null = null;
let dataDir = '';
let origin = '';

function startService(): Promise<string> {
  dataDir = mkdtempSync(join(tmpdir(), 'orvane-contract-'));
  const child = spawn(BINARY, ['--host', '127.0.0.1', '--port', '0', '--db', join(dataDir, 'db.sqlite3'), '--test-mode', '--no-demo'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  service = child;
  return new Promise((resolve, reject) => {
    let output = '';
    const onOutput = (chunk: { toString(): string }) => {
      output += chunk.toString();
      const match = /listening on (http:\/\/\S+)/.exec(output);
      if (match) resolve(match[1]);
    };
    child.stdout?.on('data', onOutput);
    child.stderr?.on('data', onOutput);
    child.once('exit', (code) => reject(new Error(`stand-in service exited with ${code}: ${output}`)));
  });
}

async function testEndpoint(method: string, path: string): Promise<unknown> {
  const asJson = method === 'POST' ? { headers: { 'Content-Type': 'application/json' }, body: '{}' } : {};
  const response = await fetch(`${origin}${path}`, { method, ...asJson });
  const text = await response.text();
  return text ? JSON.parse(text) : null;
}

const problems: string[] = [];

/** Deep equality in any member order (the service's log orders members its own way). */
function matches(actual: unknown, expected: unknown): boolean {
  try {
    expect(actual).toEqual(expected);
    return true;
  } catch {
    return false;
  }
}

interface Expected {
  method: string;
  path: string;
  query?: Record<string, string>;
  /** The JSON body as sent (members left out are not sent). */
  body?: unknown;
  /** For bodies the log can't show as JSON. */
  bodyMatches?: (logged: unknown) => boolean;
}

/** Runs one API call and checks what the service logged for it; answers the call's result (null on failure). */
async function call<T = Answer>(name: string, run: () => Promise<unknown>, expected: Expected): Promise<T | null> {
  await testEndpoint('DELETE', '/__test/requests');
  let result: unknown = null;
  try {
    result = await run();
  } catch (error) {
    const failure = error as ApiError;
    problems.push(`${name}: failed (${failure.status} ${failure.message})`);
  }
  const log = (await testEndpoint('GET', '/__test/requests')) as Logged[];
  if (log.length !== 1) {
    problems.push(`${name}: ${log.length} requests logged`);
    return result as T | null;
  }
  const [{ method, path, query, body }] = log;
  const request = { method, path, query };
  const wanted = { method: expected.method, path: `/api/v1${expected.path}`, query: expected.query ?? {} };
  const bodyOk = expected.bodyMatches
    ? expected.bodyMatches(body)
    : matches(body, JSON.parse(JSON.stringify(expected.body ?? null)));
  if (!matches(request, wanted) || !bodyOk) {
    problems.push(`${name}: logged ${JSON.stringify({ ...request, body })}, expected ${JSON.stringify({ ...wanted, body: expected.body })}`);
  }
  return result as T | null;
}

const idOf = (record: unknown) => String((record as Answer | null)?.id ?? 'missing');
const itemsOf = (answer: unknown): Answer[] =>
  Array.isArray(answer) ? (answer as Answer[]) : (((answer as Answer | null)?.items as Answer[] | undefined) ?? []);
const named = (answer: unknown, field: string, value: string) => itemsOf(answer).find((item) => item[field] === value);

/** Starts a reset stand-in before the suite's tests, points the client at it and stops it after. */
function runServiceForThisSuite(): void {
  beforeAll(async () => {
    installMemoryStorage();
    origin = await startService();
    apiClient.defaults.baseURL = `${origin}/api/v1`;
    await testEndpoint('POST', '/__test/reset');
  }, 30_000);

  afterAll(() => {
    service?.kill('SIGTERM');
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });
}

describe.skipIf(!present)('REST contract against the stand-in service', () => {
  runServiceForThisSuite();

  it('reaches a route for every method, with the request the service logs', async () => {
    const { authApi, todayApi, planApi, checkInApi, statsApi, focusApi, noteApi, mountainApi } = api;
    const { habitApi, categoryApi, goalApi, wishApi, countdownApi, adminApi, appApi, routeApi } = api;

    const credentials = { login: 'admin', password: 'orvane-admin-2026' };
    const signIn = await call('authApi.login', () => authApi.login(credentials), { method: 'POST', path: '/auth/login', body: credentials });
    expect(signIn?.access_token, 'the demo administrator signs in').toBeTruthy();
    tokenStore.set(String(signIn!.access_token));
    await call('authApi.me', () => authApi.me(), { method: 'GET', path: '/auth/me' });

    const view = await call('todayApi.view', () => todayApi.view(), { method: 'GET', path: '/today' });
    const plans = await call('planApi.list()', () => planApi.list(), { method: 'GET', path: '/plans' });
    const today = String((plans ?? view)?.today ?? new Date().toISOString().slice(0, 10));
    const weekAgo = new Date(Date.parse(`${today}T00:00:00Z`) - 6 * 86_400_000).toISOString().slice(0, 10);

    const planBody = { title: '契约测试计划', note: null, plan_date: today, importance: 2, urgency: 1, color: null };
    const plan = await call('planApi.create', () => planApi.create(planBody), { method: 'POST', path: '/plans', body: planBody });
    const planId = idOf(plan);
    await call('planApi.list(range)', () => planApi.list(weekAgo, today), { method: 'GET', path: '/plans', query: { start: weekAgo, end: today } });
    await call('planApi.open', () => planApi.open(), { method: 'GET', path: '/plans/open' });
    await call('planApi.get', () => planApi.get(planId), { method: 'GET', path: `/plans/${planId}` });
    const planChange = { done: true, mood: 4, summary: '完成', progress: null };
    await call('planApi.update', () => planApi.update(planId, planChange), { method: 'PATCH', path: `/plans/${planId}`, body: planChange });

    const schedule = { frequency_type: 'weekly', target_count: 1, unit: '次', days_of_week: [1, 3, 5], interval_days: null, effective_from: today };
    const habitBody = { name: '契约习惯', category: 'reading', icon: '📚', color: null, template_id: null, schedule };
    await call('habitApi.create', () => habitApi.create(habitBody), { method: 'POST', path: '/habits', body: habitBody });
    const habits = await call('habitApi.list()', () => habitApi.list(), { method: 'GET', path: '/habits', query: { include_inactive: 'true' } });
    await call('habitApi.list(false)', () => habitApi.list(false), { method: 'GET', path: '/habits', query: { include_inactive: 'false' } });
    const habitId = idOf(named(habits, 'name', '契约习惯'));
    await call('habitApi.templates', () => habitApi.templates(), { method: 'GET', path: '/habit-templates' });
    const habitChange = { name: '契约习惯二', icon: '🏃', color: '#2559E0' };
    await call('habitApi.update', () => habitApi.update(habitId, habitChange), { method: 'PATCH', path: `/habits/${habitId}`, body: habitChange });
    const daily = { ...schedule, frequency_type: 'daily', days_of_week: null };
    await call('habitApi.changeSchedule', () => habitApi.changeSchedule(habitId, daily), { method: 'PUT', path: `/habits/${habitId}/schedule`, body: daily });

    const checkIn = { value: 1, mood: 5, note: '契约' };
    await call('checkInApi.create', () => checkInApi.create(habitId, checkIn), { method: 'POST', path: `/habits/${habitId}/check-ins`, body: checkIn });
    await call('checkInApi.cancel', () => checkInApi.cancel(habitId, today), { method: 'DELETE', path: `/habits/${habitId}/check-ins/${today}` });

    await call('statsApi.view', () => statsApi.view('month', undefined, 12), { method: 'GET', path: '/stats', query: { period: 'month', limit: '12' } });
    await call('statsApi.view(anchor)', () => statsApi.view('week', today), { method: 'GET', path: '/stats', query: { period: 'week', anchor: today } });

    const focus = { planned_minutes: 25, actual_seconds: 1500, started_at: `${today}T01:00:00.000Z`, completed: true, sound: null, title: '契约专注' };
    await call('focusApi.create', () => focusApi.create(focus), { method: 'POST', path: '/focus-sessions', body: focus });
    await call('focusApi.list', () => focusApi.list(weekAgo, today), { method: 'GET', path: '/focus-sessions', query: { start: weekAgo, end: today } });

    const noteBody = { content: '契约笔记', title: null, mood: 3, note_date: today };
    const note = await call('noteApi.create', () => noteApi.create(noteBody), { method: 'POST', path: '/notes', body: noteBody });
    const noteId = idOf(note);
    await call('noteApi.range', () => noteApi.range(weekAgo, today), { method: 'GET', path: '/notes', query: { start: weekAgo, end: today } });
    await call('noteApi.recent', () => noteApi.recent(30), { method: 'GET', path: '/notes', query: { days: '30' } });
    const noteChange = { ...noteBody, content: '契约笔记改' };
    await call('noteApi.update', () => noteApi.update(noteId, noteChange), { method: 'PATCH', path: `/notes/${noteId}`, body: noteChange });

    await call('mountainApi.list', () => mountainApi.list(), { method: 'GET', path: '/mountains' });

    const categoryBody = { name: '契约分类', color: null, icon: '📁', note: null };
    await call('categoryApi.create', () => categoryApi.create(categoryBody), { method: 'POST', path: '/categories', body: categoryBody });
    const categories = await call('categoryApi.list', () => categoryApi.list(), { method: 'GET', path: '/categories' });
    const categoryId = idOf(named(categories, 'name', '契约分类'));
    const categoryChange = { ...categoryBody, note: '改' };
    await call('categoryApi.update', () => categoryApi.update(categoryId, categoryChange), { method: 'PATCH', path: `/categories/${categoryId}`, body: categoryChange });

    const goalBody = { title: '契约目标', note: null, goal_type: 'milestone', color: null, parent_id: null, deadline: today };
    const childBody = { title: '契约子目标', note: null, goal_type: 'rollup', color: null, parent_id: null };
    await call('goalApi.create', () => goalApi.create(goalBody), { method: 'POST', path: '/goals', body: goalBody });
    await call('goalApi.create(child)', () => goalApi.create(childBody), { method: 'POST', path: '/goals', body: childBody });
    const goals = await call('goalApi.list', () => goalApi.list(), { method: 'GET', path: '/goals' });
    const goalId = idOf(named(goals, 'title', '契约目标'));
    const childId = idOf(named(goals, 'title', '契约子目标'));
    await call('goalApi.detail', () => goalApi.detail(goalId), { method: 'GET', path: `/goals/${goalId}` });
    const goalChange = { ...goalBody, note: '改' };
    await call('goalApi.update', () => goalApi.update(goalId, goalChange), { method: 'PATCH', path: `/goals/${goalId}`, body: goalChange });
    await call('goalApi.setParent', () => goalApi.setParent(childId, goalId), { method: 'PATCH', path: `/goals/${childId}/parent`, body: { parent_id: goalId } });
    await call('goalApi.setParent(null)', () => goalApi.setParent(childId, null), { method: 'PATCH', path: `/goals/${childId}/parent`, body: { parent_id: null } });
    const linkBody = { entity_kind: 'habit', entity_id: habitId };
    const link = await call('goalApi.addLink', () => goalApi.addLink(goalId, linkBody), { method: 'POST', path: `/goals/${goalId}/links`, body: linkBody });
    const linkId = idOf(link);
    await call('goalApi.removeLink', () => goalApi.removeLink(goalId, linkId), { method: 'DELETE', path: `/goals/${goalId}/links/${linkId}` });

    const wishBody = { title: '契约心愿', note: null, color: null };
    await call('wishApi.create', () => wishApi.create(wishBody), { method: 'POST', path: '/wishes', body: wishBody });
    const wishes = await call('wishApi.list', () => wishApi.list(), { method: 'GET', path: '/wishes' });
    const wishId = idOf(named(wishes, 'title', '契约心愿'));
    const wishChange = { ...wishBody, note: '改' };
    await call('wishApi.update', () => wishApi.update(wishId, wishChange), { method: 'PATCH', path: `/wishes/${wishId}`, body: wishChange });

    const countdownBody = { title: '契约倒数', icon: '🎂', color: null, note: null, target_date: today, repeat_yearly: true, lunar: false, remind_days: 7 };
    await call('countdownApi.create', () => countdownApi.create(countdownBody), { method: 'POST', path: '/countdowns', body: countdownBody });
    const countdowns = await call('countdownApi.list', () => countdownApi.list(), { method: 'GET', path: '/countdowns' });
    const countdownId = idOf(named(countdowns, 'title', '契约倒数'));
    const countdownChange = { ...countdownBody, remind_days: 30 };
    await call('countdownApi.update', () => countdownApi.update(countdownId, countdownChange), { method: 'PATCH', path: `/countdowns/${countdownId}`, body: countdownChange });

    const templateBody = {
      name: '契约模板', category: 'reading', icon: '📖', frequency_type: 'daily', target_count: 1, unit: '次',
      description: null, sort_order: 1, days_of_week: null, interval_days: null, is_preset: false,
    };
    await call('adminApi.createTemplate', () => adminApi.createTemplate(templateBody), { method: 'POST', path: '/admin/templates', body: templateBody });
    const templates = await call('adminApi.templates', () => adminApi.templates(), { method: 'GET', path: '/admin/templates' });
    const templateId = idOf(named(templates, 'name', '契约模板'));
    await call('adminApi.templateCategories', () => adminApi.templateCategories(), { method: 'GET', path: '/admin/templates/categories' });
    const templateChange = { ...templateBody, sort_order: 2 };
    await call('adminApi.updateTemplate', () => adminApi.updateTemplate(templateId, templateChange), { method: 'PUT', path: `/admin/templates/${templateId}`, body: templateChange });

    const sound = new FormData();
    for (const [name, value] of Object.entries({ slug: 'contract-rain', label: '契约雨声', icon: '🌧', hint: '', sort_order: '1', credit: '' })) {
      sound.append(name, value);
    }
    sound.append('file', new Blob([new Uint8Array([73, 68, 51, 3, 0, 0, 0, 0, 0, 0])], { type: 'audio/mpeg' }), 'rain.mp3');
    // The service parses forms and keeps no text of them in its log; what arrived shows in the sound list.
    const multipart = (fields: string[]) => (body: unknown) =>
      body === null || (typeof body === 'string' && fields.every((f) => body.includes(`name="${f}"`)));
    await call('adminApi.createSound', () => adminApi.createSound(sound), { method: 'POST', path: '/admin/ambient-sounds', bodyMatches: multipart(['slug', 'label', 'file']) });
    const sounds = await call('adminApi.sounds', () => adminApi.sounds(), { method: 'GET', path: '/admin/ambient-sounds' });
    expect(named(sounds, 'slug', 'contract-rain'), 'the form arrived field by field').toMatchObject({ label: '契约雨声', icon: '🌧' });
    const soundId = idOf(named(sounds, 'slug', 'contract-rain'));
    await call('adminApi.updateSound', () => adminApi.updateSound(soundId, { enabled: false }), { method: 'PUT', path: `/admin/ambient-sounds/${soundId}`, body: { enabled: false } });
    const file = new FormData();
    file.append('file', new Blob([new Uint8Array([73, 68, 51, 4, 0, 0, 0, 0, 0, 0])], { type: 'audio/mpeg' }), 'rain2.mp3');
    await call('adminApi.replaceSoundFile', () => adminApi.replaceSoundFile(soundId, file), { method: 'POST', path: `/admin/ambient-sounds/${soundId}/file`, bodyMatches: multipart(['file']) });
    const update = { version: '9.9.9', notes: '契约测试版本' };
    await call('adminApi.createAppUpdate', () => adminApi.createAppUpdate(update), { method: 'POST', path: '/admin/app/updates', body: update });
    await call('adminApi.appUpdates', () => adminApi.appUpdates(), { method: 'GET', path: '/admin/app/updates' });
    await call('appApi.latestUpdate', () => appApi.latestUpdate(), { method: 'GET', path: '/app/updates/latest' });

    const routeBody = { share_url: 'https://surl.amap.com/2wXhLakeWalk', name: '契约路线', description: null };
    const route = await call('routeApi.import', () => routeApi.import(routeBody), { method: 'POST', path: '/routes/import', body: routeBody });
    const routes = await call('routeApi.list', () => routeApi.list(), { method: 'GET', path: '/routes' });
    const routeId = route ? idOf(route) : idOf(itemsOf(routes)[0]);
    await call('routeApi.get', () => routeApi.get(routeId), { method: 'GET', path: `/routes/${routeId}` });
    const routeChange = { name: '契约路线二', description: null, mode: 'walk' };
    await call('routeApi.update', () => routeApi.update(routeId, routeChange), { method: 'PUT', path: `/routes/${routeId}`, body: routeChange });

    await call('routeApi.remove', () => routeApi.remove(routeId), { method: 'DELETE', path: `/routes/${routeId}` });
    await call('adminApi.deleteSound', () => adminApi.deleteSound(soundId), { method: 'DELETE', path: `/admin/ambient-sounds/${soundId}` });
    await call('adminApi.deleteTemplate', () => adminApi.deleteTemplate(templateId), { method: 'DELETE', path: `/admin/templates/${templateId}` });
    await call('countdownApi.remove', () => countdownApi.remove(countdownId), { method: 'DELETE', path: `/countdowns/${countdownId}` });
    await call('wishApi.remove', () => wishApi.remove(wishId), { method: 'DELETE', path: `/wishes/${wishId}` });
    await call('goalApi.remove', () => goalApi.remove(childId), { method: 'DELETE', path: `/goals/${childId}` });
    await call('categoryApi.remove', () => categoryApi.remove(categoryId), { method: 'DELETE', path: `/categories/${categoryId}` });
    await call('noteApi.remove', () => noteApi.remove(noteId), { method: 'DELETE', path: `/notes/${noteId}` });
    await call('habitApi.remove', () => habitApi.remove(habitId), { method: 'DELETE', path: `/habits/${habitId}` });
    await call('planApi.remove', () => planApi.remove(planId), { method: 'DELETE', path: `/plans/${planId}` });

    expect(problems).toEqual([]);
  }, 60_000);
});

type Send = (text: string) => Promise<unknown>;

/**
 * The requests that carry each limited text, everything else in them valid: the table of
 * limits the forms read must name only texts these requests carry.
 */
function limitedTextRequests(today: string, ids: { plan: string; habit: string; route: string }): Record<string, Record<string, Send>> {
  const { wishApi, goalApi, planApi, noteApi, checkInApi, habitApi, countdownApi, categoryApi, adminApi, routeApi } = api;
  const goal = { title: '契约目标', note: null, goal_type: 'rollup', color: null, parent_id: null };
  const schedule = { frequency_type: 'daily', target_count: 1, unit: null, days_of_week: null, interval_days: null, effective_from: today };
  const habit = { name: '契约习惯', category: 'reading', icon: '📚', color: null, template_id: null, schedule };
  const note = { content: '契约笔记', title: null, mood: 3, note_date: today };
  const countdown = { title: '契约倒数', icon: '🎂', color: null, note: null, target_date: today, repeat_yearly: false, lunar: false, remind_days: 7 };
  const category = { name: '契约分类', color: null, icon: '📁', note: null };
  const template = {
    name: '契约模板', category: 'reading', icon: '📖', frequency_type: 'daily', target_count: 1, unit: null,
    description: null, sort_order: 1, days_of_week: null, interval_days: null, is_preset: false,
  };
  let uploads = 0;
  const sound = (fields: Record<string, string>) => {
    const form = new FormData();
    uploads += 1;
    for (const [name, value] of Object.entries({ slug: `limit-${uploads}`, label: '契约', icon: '🌧', hint: '', sort_order: '1', credit: '', ...fields })) {
      form.append(name, value);
    }
    form.append('file', new Blob([new Uint8Array([73, 68, 51, 3, 0, 0, 0, 0, 0, 0])], { type: 'audio/mpeg' }), 'limit.mp3');
    return adminApi.createSound(form);
  };
  let versions = 0;
  return {
    wishes: {
      title: (text) => wishApi.create({ title: text, note: null, color: null }),
      note: (text) => wishApi.create({ title: '契约心愿', note: text, color: null }),
    },
    goals: {
      title: (text) => goalApi.create({ ...goal, title: text }),
      note: (text) => goalApi.create({ ...goal, note: text }),
      unit: (text) => goalApi.create({ ...goal, goal_type: 'cumulative', unit: text, target_value: 100, start_date: null }),
    },
    plans: {
      title: (text) => planApi.create({ title: text, note: null, plan_date: today }),
      note: (text) => planApi.create({ title: '契约计划', note: text, plan_date: today }),
      summary: (text) => planApi.update(ids.plan, { summary: text }),
      progress: (text) => planApi.update(ids.plan, { progress: text }),
    },
    notes: {
      title: (text) => noteApi.create({ ...note, title: text }),
      content: (text) => noteApi.create({ ...note, content: text }),
    },
    check_ins: { note: (text) => checkInApi.create(ids.habit, { value: 1, mood: 5, note: text }) },
    habits: {
      name: (text) => habitApi.create({ ...habit, name: text }),
      unit: (text) => habitApi.create({ ...habit, schedule: { ...schedule, unit: text } }),
    },
    countdowns: {
      title: (text) => countdownApi.create({ ...countdown, title: text }),
      note: (text) => countdownApi.create({ ...countdown, note: text }),
    },
    categories: {
      name: (text) => categoryApi.create({ ...category, name: text }),
      note: (text) => categoryApi.create({ ...category, note: text }),
    },
    templates: Object.fromEntries(
      ['name', 'icon', 'category', 'unit', 'description'].map((field) => [field, (text: string) => adminApi.createTemplate({ ...template, [field]: text })]),
    ),
    sounds: Object.fromEntries(['slug', 'label', 'icon', 'hint', 'credit'].map((field) => [field, (text: string) => sound({ [field]: text })])),
    updates: {
      notes: (text) => {
        versions += 1;
        return adminApi.createAppUpdate({ version: `8.0.${versions}`, notes: text });
      },
    },
    routes: {
      name: (text) => routeApi.update(ids.route, { name: text, description: null, mode: 'walk' }),
      description: (text) => routeApi.update(ids.route, { name: '契约路线', description: text, mode: 'walk' }),
    },
  };
}

describe.skipIf(!present)('text limits against the stand-in service', () => {
  runServiceForThisSuite();

  it('takes the longest text of every field a form limits and refuses one more', async () => {
    const { authApi, planApi, habitApi, routeApi } = api;
    const signIn = await authApi.login({ login: 'admin', password: 'orvane-admin-2026' });
    tokenStore.set(String(signIn.access_token));
    const today = String((await planApi.list<Answer>()).today);
    const plan = await planApi.create<Answer>({ title: '契约计划', note: null, plan_date: today });
    await habitApi.create({ name: '契约习惯', category: 'reading', icon: '📚', color: null, template_id: null, schedule: null });
    const habit = named(await habitApi.list(), 'name', '契约习惯');
    const route = await routeApi.import<Answer>({ share_url: 'https://surl.amap.com/2wXhLakeWalk', name: '契约路线', description: null });
    const requests = limitedTextRequests(today, { plan: idOf(plan), habit: idOf(habit), route: idOf(route) });

    // Emoji count one each as the service counts (code points); a slug takes lower-case letters only.
    const textOf = (resource: string, field: string, length: number) => (resource === 'sounds' && field === 'slug' ? 'a' : '🏃').repeat(length);
    const found: string[] = [];
    for (const [resource, fields] of Object.entries(TEXT_LIMITS)) {
      for (const [field, max] of Object.entries(fields)) {
        const send = requests[resource]?.[field];
        if (!send) {
          found.push(`${resource}.${field}: no request of this test carries it`);
          continue;
        }
        await send(textOf(resource, field, max)).catch((failure: ApiError) => found.push(`${resource}.${field}: ${max} refused (${failure.status} ${failure.message})`));
        await send(textOf(resource, field, max + 1)).then(
          () => found.push(`${resource}.${field}: ${max + 1} accepted`),
          (failure: ApiError) => failure.status === 422 || found.push(`${resource}.${field}: ${max + 1} answered ${failure.status} ${failure.message}`),
        );
      }
    }
    expect(found).toEqual([]);
  }, 60_000);
});

describe.skipIf(present)('REST contract against the stand-in service', () => {
  it.skip(`needs the stand-in service binary at ${BINARY} (build it with scripts/build.sh)`, () => {});
});
