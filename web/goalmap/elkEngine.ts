import ELK from 'elkjs/lib/elk-api.js';
import workerUrl from 'elkjs/lib/elk-worker.min.js?url';
import type { ElkAnswer, ElkRequest } from './layout';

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
  return { layout: (request) => elk.layout(request) };
}

export const layeredEngine: LayeredEngine = createEngine();
