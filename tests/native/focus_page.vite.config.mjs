// Builds tests/native/focus_entry.ts into one script and one stylesheet (no
// on-demand chunks), so the test page can carry the whole front end inline.
// Run from web/ with ORVANE_API_BASE and FOCUS_PAGE_OUT set.
import { fileURLToPath } from 'node:url';

const here = (file) => fileURLToPath(new URL(file, import.meta.url));

export default {
  root: here('../../web'),
  logLevel: 'warn',
  // Vite's own files (its lock against a second build of the same project among
  // them) beside the output, so two test runs on one checkout build side by side.
  cacheDir: `${process.env.FOCUS_PAGE_OUT}-vite`,
  define: {
    __API_BASE__: JSON.stringify(process.env.ORVANE_API_BASE),
    __AMAP_KEY__: JSON.stringify(''),
    __AMAP_SECURITY_CODE__: JSON.stringify(''),
  },
  build: {
    outDir: process.env.FOCUS_PAGE_OUT,
    emptyOutDir: true,
    cssCodeSplit: false,
    modulePreload: false,
    minify: false,
    rolldownOptions: {
      input: here('focus_entry.ts'),
      output: { codeSplitting: false, entryFileNames: 'focus-page.js', 
      // Only the stylesheet is read back; other assets (the layout worker) keep
      // names of their own so they cannot overwrite the page's script.
      assetFileNames: (asset) => (asset.names.some((n) => n.endsWith('.css')) ? 'focus-page.css' : 'assets/[name]-[hash][extname]') },
    },
  },
};
