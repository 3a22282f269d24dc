// Finds the goal map's layout worker among the embedded scripts (following the
// chunks' imports from the page's entry), runs it as a module worker and lays
// a two-card graph out with it; reports the result.
(() => {
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify({ probe: 'layout-worker', ...value }));
  const WORKER = /elk-worker[\w.-]*\.js/;
  const CHUNK = /["'`(]\.{0,2}\/?(?:assets\/)?([\w.-]+\.js)["'`)]/g;

  async function findWorker() {
    // The entry: a module script, or the first module preloaded for the page's own start script.
    const entry = document.querySelector('script[type="module"][src], link[rel="modulepreload"]');
    if (!entry) throw new Error('no module entry script');
    const queue = [new URL(entry.src || entry.href).pathname];
    const seen = new Set(queue);
    while (queue.length && seen.size < 200) {
      const path = queue.shift();
      const text = await (await fetch(path)).text();
      const found = text.match(WORKER);
      if (found) return '/assets/' + found[0];
      for (const [, name] of text.matchAll(CHUNK)) {
        const next = '/assets/' + name;
        if (!seen.has(next)) {
          seen.add(next);
          queue.push(next);
        }
      }
    }
    throw new Error('layout worker not referenced by any chunk');
  }

  function layoutInWorker(url) {
    return new Promise((resolve, reject) => {
      const worker = new Worker(url, { type: 'module' });
      worker.onerror = (event) => reject(new Error('worker error: ' + (event.message || 'load failed')));
      worker.onmessage = (event) => {
        const { id, data, error } = event.data;
        if (error) reject(new Error('layout error: ' + JSON.stringify(error)));
        else if (id === 1) {
          worker.terminate();
          resolve(data);
        }
      };
      worker.postMessage({ id: 0, cmd: 'register', algorithms: ['layered'] });
      worker.postMessage({
        id: 1,
        cmd: 'layout',
        graph: {
          id: 'root',
          layoutOptions: {
            'elk.algorithm': 'layered',
            'elk.direction': 'RIGHT',
            'elk.layered.spacing.nodeNodeBetweenLayers': '110',
            'elk.padding': '[top=24,left=24,bottom=24,right=24]',
          },
          children: [
            { id: 'goal', width: 200, height: 65 },
            { id: 'plan', width: 212, height: 55 },
          ],
          edges: [{ id: 'e', sources: ['goal'], targets: ['plan'] }],
        },
        layoutOptions: {},
        options: {},
      });
    });
  }

  (async () => {
    try {
      const url = await findWorker();
      const { status } = await fetch(url);
      const laid = await layoutInWorker(url);
      const at = Object.fromEntries(laid.children.map((child) => [child.id, [child.x, child.y]]));
      report({ url, status, at });
    } catch (error) {
      report({ error: String(error && error.message ? error.message : error) });
    }
  })();
})();
