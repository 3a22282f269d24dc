import { describe, expect, it } from 'vitest';
import { INITIAL_STAGE, mapStatusOf, stageReducer, type StageAction, type StageState } from './routeStage';

const run = (actions: StageAction[], from: StageState = INITIAL_STAGE) => actions.reduce(stageReducer, from);
const all = ['a', 'b', 'c'];

describe('stage without merge mode', () => {
  it('selects an item for its preview and clears it on a second click', () => {
    const selected = run([{ type: 'select', id: 'a' }]);
    expect(selected).toMatchObject({ selected: 'a', view: 'preview' });
    expect(run([{ type: 'select', id: 'a' }], selected)).toMatchObject({ selected: null, view: null });
    expect(run([{ type: 'select', id: 'b' }], selected)).toMatchObject({ selected: 'b', view: 'preview' });
  });

  it('shows one route on the map, marked loading, without changing the selection', () => {
    const state = run([{ type: 'select', id: 'a' }, { type: 'showMap', id: 'b' }]);
    expect(state).toMatchObject({ selected: 'a', view: ['b'] });
    expect(mapStatusOf(state, 'b')).toBe('loading');
    expect(mapStatusOf(state, 'a')).toBe('idle');
  });

  it.each([
    [false, 'done'],
    [true, 'error'],
  ] as const)('a map report with error %s marks its routes %s', (error, status) => {
    const state = run([{ type: 'showMap', id: 'b' }, { type: 'mapStatus', ids: ['b'], error }]);
    expect(mapStatusOf(state, 'b')).toBe(status);
  });
});

describe('a route that leaves the map before it has drawn', () => {
  it.each([
    ['another route shown on the map', [{ type: 'showMap', id: 'a' }, { type: 'showMap', id: 'b' }]],
    ['the preview selected', [{ type: 'showMap', id: 'a' }, { type: 'select', id: 'a' }]],
    ['unticked in merge mode', [{ type: 'toggleMerge', existing: all }, { type: 'tick', id: 'a' }, { type: 'tick', id: 'b' }, { type: 'tick', id: 'a' }]],
    ['merge mode turned off', [{ type: 'toggleMerge', existing: all }, { type: 'tick', id: 'a' }, { type: 'toggleMerge', existing: all }]],
  ] as [string, StageAction[]][])('is idle again after %s', (_, actions) => {
    expect(mapStatusOf(run(actions), 'a')).toBe('idle');
  });

  it('keeps the status of the routes still on the map', () => {
    const state = run([{ type: 'toggleMerge', existing: all }, { type: 'tick', id: 'a' }, { type: 'tick', id: 'b' }, { type: 'tick', id: 'a' }]);
    expect(mapStatusOf(state, 'b')).toBe('loading');
  });
});

describe('merge mode', () => {
  const merged = run([{ type: 'select', id: 'a' }, { type: 'toggleMerge', existing: all }]);

  it('changes nothing else when turned on', () => {
    expect(merged).toMatchObject({ merge: true, selected: 'a', view: 'preview' });
  });

  it('puts ticked routes on the map in ticking order and empties the stage when the last is unticked', () => {
    const ticked = run([{ type: 'tick', id: 'c' }, { type: 'tick', id: 'a' }, { type: 'tick', id: 'b' }], merged);
    expect(ticked).toMatchObject({ selected: null, view: ['c', 'a', 'b'], ticked: ['c', 'a', 'b'] });
    expect(all.map((id) => mapStatusOf(ticked, id))).toEqual(['loading', 'loading', 'loading']);
    const unticked = run([{ type: 'tick', id: 'a' }], ticked);
    expect(unticked.view).toEqual(['c', 'b']);
    expect(run([{ type: 'tick', id: 'c' }, { type: 'tick', id: 'b' }], unticked)).toMatchObject({ view: null, ticked: [] });
  });

  it('turned off, clears the ticks and previews the route touched last', () => {
    const off = run([{ type: 'tick', id: 'a' }, { type: 'tick', id: 'b' }, { type: 'toggleMerge', existing: all }], merged);
    expect(off).toMatchObject({ merge: false, ticked: [], selected: 'b', view: 'preview' });
  });

  it('turned off after the route touched last was deleted, selects nothing', () => {
    const off = run([{ type: 'tick', id: 'a' }, { type: 'tick', id: 'b' }, { type: 'toggleMerge', existing: ['a', 'c'] }], merged);
    expect(off).toMatchObject({ merge: false, ticked: [], selected: null, view: null });
  });
});

describe('list loads', () => {
  it('keeps the selection and ticks only of routes that still exist', () => {
    const state = run([
      { type: 'toggleMerge', existing: all },
      { type: 'tick', id: 'a' },
      { type: 'tick', id: 'b' },
      { type: 'loaded', existing: ['b', 'c'] },
    ]);
    expect(state).toMatchObject({ ticked: ['b'], view: ['b'] });
    const previewed = run([{ type: 'select', id: 'a' }, { type: 'loaded', existing: ['b'] }]);
    expect(previewed).toMatchObject({ selected: null, view: 'preview' });
  });

  it('selects an imported route for its preview', () => {
    expect(run([{ type: 'showMap', id: 'a' }, { type: 'imported', id: 'n' }])).toMatchObject({ selected: 'n', view: 'preview' });
  });
});
