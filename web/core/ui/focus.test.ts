import { afterEach, describe, expect, it, vi } from 'vitest';
import { focusWhenDrawn } from './focus';

describe('focusWhenDrawn', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.body.replaceChildren();
  });

  it('focuses what the asking task draws before any frame, so focus never rests on the page', async () => {
    const frame = vi.spyOn(window, 'requestAnimationFrame');
    let drawn: HTMLElement | null = null;
    focusWhenDrawn(() => drawn, () => true);
    drawn = document.body.appendChild(document.createElement('button'));
    await Promise.resolve();
    expect(document.activeElement).toBe(drawn);
    expect(frame).not.toHaveBeenCalled();
  });

  it('keeps looking each frame for what is drawn later, and stops once no longer current', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((run) => frames.push(run));
    let drawn: HTMLElement | null = null;
    let current = true;
    focusWhenDrawn(() => drawn, () => current);
    await Promise.resolve();
    frames.shift()?.(0);
    drawn = document.body.appendChild(document.createElement('button'));
    frames.shift()?.(0);
    expect(document.activeElement).toBe(drawn);

    const later = document.body.appendChild(document.createElement('button'));
    drawn.blur();
    current = false;
    focusWhenDrawn(() => later, () => current);
    expect(document.activeElement).not.toBe(later);
  });
});
