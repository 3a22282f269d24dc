import ELK from 'elkjs/lib/elk-api.js';
import workerUrl from 'elkjs/lib/elk-worker.min.js?url';
import { elkRequest, type ElkAnswer, type ElkRequest } from './elkRequest';

/**
 * The one layered-layout engine of the front end: ELK in a module worker started
 * from the worker script served with the front end (under /assets/), registering
 * only the layered algorithm. Created with this module and never stopped.
 */
export interface LayeredEngine {
  layout(request: ElkRequest): Promise<ElkAnswer>;
}

function createEngine(): LayeredEngine {
  if (typeof Worker === 'undefined') {
    return { layout: () => Promise.reject(new Error('no worker support')) };
  }
  const elk = new ELK({
    algorithms: ['layered'],
    workerFactory: () => new Worker(workerUrl, { type: 'module', name: 'elk-layout' }),
  });
  // The engine's code runs slowly until the worker's compiler has seen it at work: a small
  // layout right away, while the page still loads its goals, makes the first real one faster.
  elk.layout(warmUpRequest()).catch(() => {});
  return { layout: (request) => elk.layout(request) };
}

/** Three small trees of a goal with a sub-goal, a chip and a plan each. */
function warmUpRequest(): ElkRequest {
  const nodes = [];
  const edges = [];
  for (const tree of ['a', 'b', 'c']) {
    nodes.push({ id: tree, type: 'goal', position: { x: 0, y: 0 } });
    for (const [child, type] of [[`${tree}1`, 'goal'], [`${tree}2`, 'chip'], [`${tree}3`, 'plan']]) {
      nodes.push({ id: child, type, position: { x: 0, y: 0 } });
      edges.push({ id: `${tree}->${child}`, source: tree, target: child });
    }
  }
  return elkRequest(nodes, edges);
}

export const layeredEngine: LayeredEngine = createEngine();
