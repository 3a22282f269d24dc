import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { StepSpinner } from './StepSpinner';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('StepSpinner', () => {
  it('turns once a second through eight positions, and stops with the overlay', () => {
    const { container, unmount } = render(<StepSpinner />);
    const spinner = container.querySelector<HTMLElement>('.gmf-spinner')!;
    const seen: string[] = [];
    for (let eighth = 0; eighth < 8; eighth += 1) {
      act(() => void vi.advanceTimersByTime(1000 / 8));
      seen.push(spinner.style.transform);
    }
    expect(new Set(seen).size).toBe(8);
    expect(seen.at(-1)).toBe('rotate(0deg)');
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
