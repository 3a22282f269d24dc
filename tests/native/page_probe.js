// Reports, once the page has rendered, what the page shows; then reloads it on
// a client route once.
(() => {
  // Where the document was served, before the router may redirect.
  const served = { path: location.pathname, search: location.search };
  const report = (value) => console.log('ORVANE-TEST ' + JSON.stringify(value));
  // Content types as fetch() sees them (the module worker and scripts need text/javascript).
  const contentTypes = async () => {
    const script = [...document.querySelectorAll('script[src], link[rel="modulepreload"]')]
      .map((e) => e.src || e.href).find((src) => src.includes('/assets/'));
    const types = {};
    for (const [name, path] of [['page', '/'], ['route', '/goal-map'], ['script', new URL(script).pathname]]) {
      types[name] = (await fetch(path)).headers.get('content-type');
    }
    return types;
  };
  const check = async () => {
    const root = document.getElementById('root');
    const rendered = !!root && root.childElementCount > 0;
    if (!rendered) {
      setTimeout(check, 50);
      return;
    }
    report({ ...served, types: await contentTypes(), title: document.title, rendered,
             lang: document.documentElement.lang, origin: location.origin,
             stored: localStorage.getItem('orvane-probe') });
    localStorage.setItem('orvane-probe', 'kept');
    if (sessionStorage.getItem('probe') !== 'reloaded') {
      sessionStorage.setItem('probe', 'reloaded');
      location.assign('/goal-map?q=1#f');
    }
  };
  check();
})();
