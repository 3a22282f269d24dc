import ELK from 'elkjs/lib/elk-api.js';
import workerUrl from 'elkjs/lib/elk-worker.min.js?url';
import { warmUntilAsked } from './engineWarmUp';
import { elkRequest, type ElkAnswer, type ElkRequest, type LayoutEdge, type LayoutNode } from './layout';

/**
 * The one layered-layout engine of the front end: ELK in a module worker started
 * from the worker script served with the front end (under /assets/), registering
 * only the layered algorithm. Created with this module and never stopped.
 */
export interface LayeredEngine {
  layout(request: ElkRequest): Promise<ElkAnswer>;
}

/** A graph for the engine: the map's own ("root") or a warm-up. */
type EngineGraph = Omit<ElkRequest, 'id'> & { id: string };

/**
 * Warm-ups before the first real layout. The engine's code runs several times slower
 * until the worker's compiler has seen it at work (a 300-goal map took about a second
 * cold and a fifth of that after some thirty small layouts); the page spends that long
 * fetching its goals' links anyway. Bounded, so an idle page stops within a few seconds.
 */
const WARM_UP_RUNS = 40;

function createEngine(): LayeredEngine {
  if (typeof Worker === 'undefined') {
    return { layout: () => Promise.reject(new Error('no worker support')) };
  }
  const elk = new ELK({
    algorithms: ['layered'],
    workerFactory: () => new Worker(workerUrl, { type: 'module', name: 'elk-layout' }),
  });
  return warmUntilAsked<EngineGraph, ElkAnswer>(elk, warmUpGraph(), WARM_UP_RUNS);
}

/** Four trees of a goal with three sub-goals, each with a chip and a plan: forty cards. */
function warmUpGraph(): EngineGraph {
  const nodes: LayoutNode[] = [];
  const edges: (LayoutEdge & { id: string })[] = [];
  const add = (id: string, type: string, parent?: string) => {
    nodes.push({ id, type, position: { x: 0, y: 0 } });
    if (parent) edges.push({ id: `${parent}->${id}`, source: parent, target: id });
  };
  for (let tree = 0; tree < 4; tree += 1) {
    add(`${tree}`, 'goal');
    for (let sub = 0; sub < 3; sub += 1) {
      const goal = `${tree}.${sub}`;
      add(goal, 'goal', `${tree}`);
      add(`${goal}.chip`, 'chip', goal);
      add(`${goal}.plan`, 'plan', goal);
    }
  }
  // Its own id: the map's requests are the "root" graphs.
  return { ...elkRequest(nodes, edges), id: 'warm-up' };
}

export const layeredEngine: LayeredEngine = createEngine();
