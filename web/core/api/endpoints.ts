import { ApiError, failureMessage } from './ApiError';
import { REQUEST_TIMEOUT_MS } from './base';
import { apiClient } from './client';
import { noteCheckInDay, noteServiceDay } from './serviceDay';
import type {
  Body,
  CountedItems,
  Credentials,
  DatedItems,
  FocusListAnswer,
  ItemsAnswer,
  LoginResult,
  RecordId,
  StatsPeriod,
  User,
} from './types';

/*
 * One object per REST resource; every method is one request and resolves with
 * the answer's parsed body. Record types that belong to the pages are the
 * type parameters (unknown until a caller names them).
 */

/** A path segment from a record id or a day, percent-encoded so it can never leave its segment. */
const seg = (value: RecordId) => encodeURIComponent(String(value));

const get = async <T>(path: string, params?: Record<string, unknown>): Promise<T> =>
  (await apiClient.get<T>(path, { params })).data;
const post = async <T>(path: string, body?: unknown, headers?: Record<string, string>): Promise<T> =>
  (await apiClient.post<T>(path, body, headers ? { headers } : undefined)).data;
const put = async <T>(path: string, body: unknown): Promise<T> => (await apiClient.put<T>(path, body)).data;
const patch = async <T>(path: string, body: unknown): Promise<T> => (await apiClient.patch<T>(path, body)).data;
const del = async <T>(path: string): Promise<T> => (await apiClient.delete<T>(path)).data;

/** The client's JSON default would turn a form into JSON text; the transport adds the boundary. */
const MULTIPART = { 'Content-Type': 'multipart/form-data' };

/**
 * A file upload is timed by its progress, not as a whole: a sound of some
 * megabytes takes minutes on a slow link. It fails as a time-out only once
 * nothing has moved, up or down, for the usual time-out.
 */
async function upload<T>(path: string, form: FormData): Promise<T> {
  const stalled = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const progressed = () => {
    clearTimeout(timer);
    timer = setTimeout(() => stalled.abort(), REQUEST_TIMEOUT_MS);
  };
  progressed();
  try {
    const answer = await apiClient.post<T>(path, form, {
      headers: MULTIPART,
      timeout: 0,
      signal: stalled.signal,
      onUploadProgress: progressed,
      onDownloadProgress: progressed,
    });
    return answer.data;
  } catch (failure) {
    if (stalled.signal.aborted) throw new ApiError(failureMessage({ status: 0, code: 'ECONNABORTED' }), 0);
    throw failure;
  } finally {
    clearTimeout(timer);
  }
}

/** Query members that are absent are left out; a range's ends are sent only when given. */
const range = (start?: string, end?: string) => ({ start, end });

export const authApi = {
  login: (credentials: Credentials) => post<LoginResult>('/auth/login', credentials),
  me: () => get<User>('/auth/me'),
};

export const todayApi = {
  view: <TodayView = unknown>() => get<TodayView>('/today').then(noteServiceDay),
};

export const planApi = {
  list: <Plan = unknown>(start?: string, end?: string) =>
    get<DatedItems<Plan>>('/plans', range(start, end)).then(noteServiceDay),
  open: <Plan = unknown>() => get<DatedItems<Plan>>('/plans/open').then(noteServiceDay),
  get: <Plan = unknown>(id: RecordId) => get<Plan>(`/plans/${seg(id)}`),
  update: <Plan = unknown>(id: RecordId, changes: Body) => patch<Plan>(`/plans/${seg(id)}`, changes),
  create: <Plan = unknown>(plan: Body) => post<Plan>('/plans', plan),
  remove: (id: RecordId) => del<unknown>(`/plans/${seg(id)}`),
};

export const checkInApi = {
  create: <CheckInResult = unknown>(habitId: RecordId, checkIn: Body) =>
    post<CheckInResult>(`/habits/${seg(habitId)}/check-ins`, checkIn).then(noteCheckInDay),
  cancel: <Streak = unknown>(habitId: RecordId, day: string) =>
    del<{ streak: Streak }>(`/habits/${seg(habitId)}/check-ins/${seg(day)}`),
};

export const statsApi = {
  /** `anchor` and `limit` go out only when given and not empty or zero. */
  view: <Stats = unknown>(period: StatsPeriod, anchor?: string, limit?: number) =>
    get<Stats>('/stats', { period, anchor: anchor || undefined, limit: limit || undefined }),
};

export const focusApi = {
  create: <FocusSession = unknown>(record: Body) => post<FocusSession>('/focus-sessions', record),
  list: <FocusSession = unknown>(start?: string, end?: string) =>
    get<FocusListAnswer<FocusSession>>('/focus-sessions', range(start, end)),
};

export const noteApi = {
  range: <Note = unknown>(start: string, end: string) => get<ItemsAnswer<Note>>('/notes', { start, end }),
  recent: <Note = unknown>(days: number) =>
    get<DatedItems<Note> & { total_count: number }>('/notes', { days }).then(noteServiceDay),
  create: <Note = unknown>(note: Body) => post<Note>('/notes', note),
  update: <Note = unknown>(id: RecordId, note: Body) => patch<Note>(`/notes/${seg(id)}`, note),
  remove: (id: RecordId) => del<unknown>(`/notes/${seg(id)}`),
};

export const mountainApi = {
  list: () => get<unknown>('/mountains'),
};

export const habitApi = {
  /** `include_inactive` is always sent, "true" unless false is asked for. */
  list: <Habit = unknown>(includeInactive = true) =>
    get<Habit[]>('/habits', { include_inactive: String(includeInactive) }),
  templates: <HabitTemplate = unknown>() => get<HabitTemplate[]>('/habit-templates'),
  create: (habit: Body) => post<unknown>('/habits', habit),
  update: (id: RecordId, changes: Body) => patch<unknown>(`/habits/${seg(id)}`, changes),
  changeSchedule: (id: RecordId, schedule: Body) => put<unknown>(`/habits/${seg(id)}/schedule`, schedule),
  remove: (id: RecordId) => del<unknown>(`/habits/${seg(id)}`),
};

export const categoryApi = {
  list: <Category = unknown>() => get<CountedItems<Category>>('/categories'),
  create: (category: Body) => post<unknown>('/categories', category),
  update: (id: RecordId, category: Body) => patch<unknown>(`/categories/${seg(id)}`, category),
  remove: (id: RecordId) => del<unknown>(`/categories/${seg(id)}`),
};

export const goalApi = {
  list: <Goal = unknown>() => get<DatedItems<Goal> & { total_count: number }>('/goals').then(noteServiceDay),
  detail: <Goal = unknown>(id: RecordId) => get<Goal>(`/goals/${seg(id)}`),
  create: (goal: Body) => post<unknown>('/goals', goal),
  update: (id: RecordId, goal: Body) => patch<unknown>(`/goals/${seg(id)}`, goal),
  remove: (id: RecordId) => del<unknown>(`/goals/${seg(id)}`),
  /** A null parent makes the goal a root. */
  setParent: (id: RecordId, parentId: RecordId | null) =>
    patch<unknown>(`/goals/${seg(id)}/parent`, { parent_id: parentId }),
  addLink: <GoalLink = unknown>(id: RecordId, link: { entity_kind: string; entity_id: RecordId; role?: string }) =>
    post<GoalLink>(`/goals/${seg(id)}/links`, link),
  removeLink: (id: RecordId, linkId: RecordId) => del<unknown>(`/goals/${seg(id)}/links/${seg(linkId)}`),
};

export const wishApi = {
  list: <Wish = unknown>() => get<ItemsAnswer<Wish>>('/wishes'),
  create: (wish: Body) => post<unknown>('/wishes', wish),
  update: (id: RecordId, wish: Body) => patch<unknown>(`/wishes/${seg(id)}`, wish),
  remove: (id: RecordId) => del<unknown>(`/wishes/${seg(id)}`),
};

export const countdownApi = {
  list: <Countdown = unknown>() => get<DatedItems<Countdown>>('/countdowns').then(noteServiceDay),
  create: (countdown: Body) => post<unknown>('/countdowns', countdown),
  update: (id: RecordId, countdown: Body) => patch<unknown>(`/countdowns/${seg(id)}`, countdown),
  remove: (id: RecordId) => del<unknown>(`/countdowns/${seg(id)}`),
};

export const adminApi = {
  templates: <HabitTemplate = unknown>() => get<HabitTemplate[]>('/admin/templates'),
  templateCategories: () => get<string[]>('/admin/templates/categories'),
  createTemplate: (template: Body) => post<unknown>('/admin/templates', template),
  updateTemplate: (id: RecordId, template: Body) => put<unknown>(`/admin/templates/${seg(id)}`, template),
  deleteTemplate: (id: RecordId) => del<unknown>(`/admin/templates/${seg(id)}`),
  sounds: <AmbientSound = unknown>() => get<AmbientSound[]>('/admin/ambient-sounds'),
  createSound: (form: FormData) => upload<unknown>('/admin/ambient-sounds', form),
  updateSound: (id: RecordId, changes: Body) => put<unknown>(`/admin/ambient-sounds/${seg(id)}`, changes),
  replaceSoundFile: (id: RecordId, form: FormData) => upload<unknown>(`/admin/ambient-sounds/${seg(id)}/file`, form),
  deleteSound: (id: RecordId) => del<unknown>(`/admin/ambient-sounds/${seg(id)}`),
  appUpdates: <AppUpdate = unknown>() => get<AppUpdate[]>('/admin/app/updates'),
  createAppUpdate: (update: { version: string; notes: string | null }) => post<unknown>('/admin/app/updates', update),
};

export const appApi = {
  latestUpdate: <AppUpdate = unknown>() => get<AppUpdate>('/app/updates/latest'),
};

export const routeApi = {
  list: <Route = unknown>() => get<ItemsAnswer<Route>>('/routes'),
  get: <Route = unknown>(id: RecordId) => get<Route>(`/routes/${seg(id)}`),
  import: <Route = unknown>(route: { share_url: string; name?: string | null; description?: string | null }) =>
    post<Route>('/routes/import', route),
  update: <Route = unknown>(id: RecordId, route: Body) => put<Route>(`/routes/${seg(id)}`, route),
  remove: (id: RecordId) => del<unknown>(`/routes/${seg(id)}`),
};

/** Every API object under its own name. */
export const api = {
  authApi,
  todayApi,
  planApi,
  checkInApi,
  statsApi,
  focusApi,
  noteApi,
  mountainApi,
  habitApi,
  categoryApi,
  goalApi,
  wishApi,
  countdownApi,
  adminApi,
  appApi,
  routeApi,
};
