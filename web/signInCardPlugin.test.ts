import { describe, expect, it } from 'vitest';
import { signInCardPlugin } from './signInCardPlugin';

type Transform = (html: string) => Promise<string>;

describe('sign-in card build step', () => {
  it.each([
    ['the entry script tag', '<body><div id="root"></div></body>'],
    ['the empty root element', '<body><div id="app"></div><script type="module" crossorigin src="/assets/index.js"></script></body>'],
  ])('fails the build when index.html has no %s', async (_missing, html) => {
    const transform = signInCardPlugin({}).transformIndexHtml as unknown as Transform;
    await expect(transform(html)).rejects.toThrow(/^index\.html: /);
  });
});
