import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { ROOT, test } from './lib.mjs';
import { laidOutPositions, openSignedIn } from './signedIn.mjs';

const WEB = path.join(ROOT, 'web');

/** `cardFrame` of the front end's own goal map module: the geometry the map hands React Flow. */
async function frameOfTheCode() {
  const vite = await import(pathToFileURL(createRequire(path.join(WEB, 'package.json')).resolve('vite')).href);
  const loaded = await vite.runnerImport(path.join(WEB, 'goalmap', 'cardFrame.ts'), { configFile: false, logLevel: 'error', root: WEB });
  return loaded.module.cardFrame;
}

/** Every drawn card: its kind, size and handle boxes in the map's own pixels (the zoom taken out). */
function drawnCards(page) {
  return page.evaluate(() => {
    const zoom = new DOMMatrix(getComputedStyle(document.querySelector('.react-flow__viewport')).transform).a;
    return [...document.querySelectorAll('.react-flow__node')].map((node) => {
      const card = node.getBoundingClientRect();
      const inCard = (box) => ({ x: (box.left - card.left) / zoom, y: (box.top - card.top) / zoom, width: box.width / zoom, height: box.height / zoom });
      const kind = [...node.classList].find((name) => name.startsWith('react-flow__node-')).slice('react-flow__node-'.length);
      const handles = [...node.querySelectorAll('.react-flow__handle')].map((handle) => ({
        id: handle.dataset.handleid,
        type: handle.classList.contains('source') ? 'source' : 'target',
        ...inCard(handle.getBoundingClientRect()),
      }));
      return { kind, width: card.width / zoom, height: card.height / zoom, handles };
    });
  });
}

// Within a pixel: the browser draws the wish tag's 1.5 px border a whole device pixel wide
// on a 1x screen, which moves its handles by half a pixel; a changed width or border moves them by one or more.
const near = (a, b) => Math.abs(a - b) < 0.75;

test('goal map: every card is drawn with the size and handle boxes the map hands React Flow, wide and narrow', async ({ page, env }) => {
  const cardFrame = await frameOfTheCode();
  for (const [width, direction] of [[1280, 'h'], [700, 'v']]) {
    await page.setViewportSize({ width, height: 900 });
    await openSignedIn(page, env, '/goal-map');
    await laidOutPositions(page, 5);
    const cards = await drawnCards(page);
    assert.deepEqual([...new Set(cards.map((card) => card.kind))].sort(), ['chip', 'goal', 'plan', 'wish'], `card kinds at ${width} px`);
    const misfits = cards.flatMap((card) => {
      const frame = cardFrame(card.kind, direction);
      const sizeFits = near(card.width, frame.measured.width) && near(card.height, frame.measured.height);
      const handlesFit =
        card.handles.length === frame.handles.length &&
        frame.handles.every((handle) =>
          card.handles.some(
            (drawn) => drawn.id === handle.id && drawn.type === handle.type && ['x', 'y', 'width', 'height'].every((key) => near(drawn[key], handle[key])),
          ),
        );
      return sizeFits && handlesFit ? [] : [{ drawn: card, frame }];
    });
    assert.deepEqual(misfits, [], `cards drawn unlike their frames at ${width} px`);
  }
});
