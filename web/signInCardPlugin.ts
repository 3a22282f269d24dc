import { fileURLToPath } from 'node:url';
import { runnerImport, type Plugin, type UserConfig } from 'vite';

const source = (path: string) => fileURLToPath(new URL(path, import.meta.url));
const TEMPLATE_ID = 'sign-in-card';
const ROOT_ELEMENT = '<div id="root"></div>';
/** The entry's script tag as the build writes it into index.html. */
const ENTRY_TAG = /\s*<script type="module" crossorigin src="([^"]+)"><\/script>/;

/** The browser as the desktop shell's main window shows it on "/login", with nothing stored. */
function browserStandIn(): Record<string, unknown> {
  const storage = () => {
    const items = new Map<string, string>();
    return {
      getItem: (key: string) => items.get(key) ?? null,
      setItem: (key: string, value: string) => void items.set(key, String(value)),
      removeItem: (key: string) => void items.delete(key),
    };
  };
  const window = { __ORVANE_IPC__: { windowLabel: 'main', webviewLabel: 'main' } };
  return {
    window,
    navigator: { userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)' },
    location: { pathname: '/login', search: '', hash: '' },
    localStorage: storage(),
    sessionStorage: storage(),
  };
}

/** Runs `load` with the stand-in's names on the global object, then puts back what was there. */
async function inBrowserStandIn<T>(load: () => Promise<T>): Promise<T> {
  const scope = globalThis as Record<string, unknown>;
  const standIn = browserStandIn();
  const saved = Object.keys(standIn).map((name) => [name, Object.getOwnPropertyDescriptor(scope, name)] as const);
  for (const [name, value] of Object.entries(standIn)) {
    Object.defineProperty(scope, name, { value, configurable: true, writable: true });
  }
  try {
    return await load();
  } finally {
    for (const [name, descriptor] of saved) {
      if (descriptor) Object.defineProperty(scope, name, descriptor);
      else delete scope[name];
    }
  }
}

/**
 * Puts the sign-in card, rendered from `App` on "/login" at build time, into the
 * built index.html with the inline script that draws it before the scripts run
 * (see core/auth/signInCardFirst.ts). The entry starts from that script: at
 * once when the card is not drawn, else just after the card's first frame.
 */
export function signInCardPlugin(shared: Pick<UserConfig, 'define' | 'plugins'>): Plugin {
  return {
    name: 'orvane-sign-in-card',
    apply: 'build',
    async transformIndexHtml(html) {
      const entry = ENTRY_TAG.exec(html);
      if (!entry) throw new Error('index.html: the entry script tag was not found');
      if (!html.includes(ROOT_ELEMENT)) throw new Error(`index.html: no empty ${ROOT_ELEMENT} to place the sign-in card after`);
      const config = { configFile: false as const, logLevel: 'error' as const, root: source('.'), ...shared };
      const load = <T>(path: string) => runnerImport<T>(source(path), config).then((result) => result.module);
      const { markup, first } = await inBrowserStandIn(async () => ({
        markup: (await load<typeof import('./app/signInCardMarkup')>('./app/signInCardMarkup.tsx')).signInCardMarkup(),
        first: await load<typeof import('./core/auth/signInCardFirst')>('./core/auth/signInCardFirst.ts'),
      }));
      const settings = first.signInCardFirstSettings(TEMPLATE_ID);
      const start =
        `var drawn = false;` +
        `try { drawn = (${first.drawSignInCardFirst.toString()})(${JSON.stringify(settings)}); } catch (e) { console.error(e); }` +
        `var started = false, start = function () { if (!started) { started = true; import(${JSON.stringify(entry[1])}).catch(function (e) { console.error(e); (${first.showEntryLoadFailure.toString()})(); }); } };` +
        `if (drawn) { requestAnimationFrame(function () { setTimeout(start, 0); }); setTimeout(start, 100); } else start();`;
      // Fetched as early as the tag would have had it, run from the script below.
      return html
        .replace(entry[0], `\n    <link rel="modulepreload" crossorigin href="${entry[1]}">`)
        .replace(
          ROOT_ELEMENT,
          `${ROOT_ELEMENT}\n    <template id="${TEMPLATE_ID}">${markup}</template>\n    <script>(function () { ${start} })();</script>`,
        );
    },
  };
}
