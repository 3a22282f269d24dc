import { describe, expect, it } from 'vitest';
import type { HabitTemplate } from '../core/api';
import { NEW_SOUND_FIELDS, SOUND_SLUG_PATTERN, soundEditBody, soundEditFields, soundUploadForm } from './sounds';
import {
  filterTemplates,
  templateBody,
  templateBodyOf,
  templateForm,
  templateFrequencyText,
  templateTargetText,
  toggleDay,
  WEEKLY_NEEDS_A_DAY,
} from './templates';
import { publishableVersion, publishedAtText } from './updates';

const template = (over: Partial<HabitTemplate> = {}): HabitTemplate => ({
  id: '1',
  name: '晨读',
  category: '阅读',
  icon: '📚',
  frequency_type: 'daily',
  target_count: 20,
  unit: '分钟',
  description: null,
  sort_order: 10,
  days_of_week: null,
  interval_days: null,
  is_preset: true,
  ...over,
});

describe('template texts', () => {
  it.each([
    [{ frequency_type: 'daily' }, '每天'],
    [{ frequency_type: 'weekly', days_of_week: [5, 1] }, '每周 五、一'],
    [{ frequency_type: 'weekly', days_of_week: [] }, '每周 （未指定）'],
    [{ frequency_type: 'weekly', days_of_week: null }, '每周 （未指定）'],
    [{ frequency_type: 'interval', interval_days: 3 }, '每 3 天'],
    [{ frequency_type: 'interval', interval_days: null }, '每 ? 天'],
  ] as [Partial<HabitTemplate>, string][])('frequency of %j reads %s', (over, text) => {
    expect(templateFrequencyText(template(over))).toBe(text);
  });

  it.each([
    [{ target_count: 20, unit: '分钟' }, '20 分钟'],
    [{ target_count: 1, unit: null }, '1'],
  ] as [Partial<HabitTemplate>, string][])('target of %j reads %s', (over, text) => {
    expect(templateTargetText(template(over))).toBe(text);
  });
});

describe('filterTemplates', () => {
  const list = [
    template({ id: 'a', name: 'Reading plan', category: '阅读' }),
    template({ id: 'b', name: '跑步', category: '运动', description: 'read the route first' }),
    template({ id: 'c', name: '冥想', category: '正念' }),
  ];
  it.each([
    ['', '', ['a', 'b', 'c']],
    ['', '  READ ', ['a', 'b']],
    ['运动', 'READ', ['b']],
    ['正念', '', ['c']],
    ['', 'route first', ['b']],
    ['', 'plan read', []],
  ])('category %j and search %j keep %j in service order', (category, search, ids) => {
    expect(filterTemplates(list, category, search).map((t) => t.id)).toEqual(ids);
  });
});

describe('templateBody', () => {
  const form = (over: Partial<ReturnType<typeof templateForm>> = {}) => ({ ...templateForm(null), name: ' 跑步 ', category: ' 运动 ', ...over });

  it('starts a new template from the defaults', () => {
    expect(templateForm(null)).toMatchObject({ icon: '🌱', frequency_type: 'daily', target_count: '1', sort_order: '100', is_preset: true, days: [], interval: '7' });
  });

  it('sends weekly days in the order they were ticked, and no interval', () => {
    let days: number[] = [];
    for (const day of [5, 3, 1]) days = toggleDay(days, day);
    days = toggleDay(days, 3);
    expect(templateBody(form({ frequency_type: 'weekly', days, interval: '9' }))).toEqual({
      body: expect.objectContaining({ days_of_week: [5, 1], interval_days: null }),
    });
  });

  it('refuses a weekly template without a day', () => {
    expect(templateBody(form({ frequency_type: 'weekly', days: [] }))).toEqual({ error: WEEKLY_NEEDS_A_DAY });
  });

  it('drops the interval and the days when an interval template becomes daily', () => {
    const edited = templateForm(template({ frequency_type: 'interval', interval_days: 3, days_of_week: [2] }));
    expect(templateBody({ ...edited, frequency_type: 'daily' })).toEqual({
      body: expect.objectContaining({ frequency_type: 'daily', interval_days: null, days_of_week: null }),
    });
  });

  it.each([
    [{ sort_order: '', target_count: '' }, { sort_order: 0, target_count: 1 }],
    [{ sort_order: 'x', target_count: 'y' }, { sort_order: 0, target_count: 1 }],
    [{ sort_order: '-5', target_count: '3' }, { sort_order: -5, target_count: 3 }],
    [{ unit: '  ', description: '' }, { unit: null, description: null }],
    [{ unit: ' 页 ', description: ' 读书 ' }, { unit: '页', description: '读书' }],
    [{ frequency_type: 'interval', interval: '0' }, { interval_days: null }],
    [{ frequency_type: 'interval', interval: '14' }, { interval_days: 14 }],
    [{}, { name: '跑步', category: '运动', icon: '🌱' }],
  ] as const)('entries %j are sent as %j', (entries, sent) => {
    expect(templateBody(form(entries as object))).toEqual({ body: expect.objectContaining(sent) });
  });

  it('sends back only the record fields of a listed template', () => {
    const answered = { ...template(), created_at: '2025-01-01', id: '9' };
    expect(Object.keys(templateBodyOf(answered)).sort()).toEqual(
      ['category', 'days_of_week', 'description', 'frequency_type', 'icon', 'interval_days', 'is_preset', 'name', 'sort_order', 'target_count', 'unit'],
    );
  });
});

describe('sound slug pattern', () => {
  // Compiled as browsers compile an input's pattern: anchored, with the `v` flag.
  const slug = new RegExp(`^(?:${SOUND_SLUG_PATTERN})$`, 'v');
  it.each([
    ['thunder', true],
    ['rain-2', true],
    ['a', true],
    [`a${'b'.repeat(29)}`, true],
    [`a${'b'.repeat(30)}`, false],
    ['Rain', false],
    ['2rain', false],
    ['-rain', false],
    ['rain_2', false],
  ])('slug %j passes: %s', (text, passes) => {
    expect(slug.test(text)).toBe(passes);
  });
});

describe('sound bodies', () => {
  const file = new File(['RIFF'], 'rain.wav', { type: 'audio/wav' });
  it.each([
    [{ icon: '  ', sort_order: '' }, { icon: '🎵', sort_order: '0' }],
    [{ icon: ' 🌧 ', sort_order: '30' }, { icon: '🌧', sort_order: '30' }],
    [{ slug: ' rain ', label: ' 雨 ', hint: ' 小雨 ', credit: '' }, { slug: 'rain', label: '雨', hint: '小雨', credit: '' }],
  ])('upload entries %j are sent as %j', (entries, sent) => {
    const form = soundUploadForm({ ...NEW_SOUND_FIELDS, ...entries }, file);
    for (const [key, value] of Object.entries(sent)) expect(form.get(key)).toBe(value);
    expect((form.get('file') as File).name).toBe('rain.wav');
  });

  it('sends an emptied icon empty and an emptied order as 0', () => {
    const fields = soundEditFields({ id: '1', slug: 'rain', label: '雨', icon: '🌧', hint: null, sort_order: 5, enabled: true, credit: null, filename: 'rain.wav', url: '' });
    expect(soundEditBody({ ...fields, icon: '  ', sort_order: '' })).toEqual({ label: '雨', icon: '', hint: '', sort_order: 0, enabled: true, credit: '' });
  });
});

describe('update publishing', () => {
  it.each([
    ['1.2.3', '1.2.3'],
    ['  1.2.3 ', '1.2.3'],
    ['10.0.12', '10.0.12'],
    ['v1.2.3', null],
    ['1.2', null],
    ['1.2.3.4', null],
    ['1.2.x', null],
    ['', null],
  ])('version %j publishes as %j', (text, version) => {
    expect(publishableVersion(text)).toBe(version);
  });

  it.each([
    ['2025-03-12T08:30:00.000Z', '2025-03-12 08:30'],
    ['2025-03-12T08:30:59Z', '2025-03-12 08:30'],
    [undefined, ''],
  ])('published at %j reads %j', (at, text) => {
    expect(publishedAtText(at)).toBe(text);
  });
});
