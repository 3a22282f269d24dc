import { useEffect, useState } from 'react';
import { afterNextPaint } from '../core/ui';
import type { GoalView } from './goalList';

/**
 * The view the page draws for the chosen one: null while it draws neither. Leaving the map
 * for the list takes two tasks: the map goes in the first, and the list is drawn once the
 * browser has shown that, so that taking down hundreds of cards and drawing the list never
 * hold the page in one long task.
 */
export function useDrawnView(view: GoalView): GoalView | null {
  const [chosen, setChosen] = useState(view);
  const [drawn, setDrawn] = useState<GoalView | null>(view);
  if (view !== chosen) {
    setChosen(view);
    setDrawn(chosen === 'map' && view === 'list' ? null : view);
  }
  useEffect(() => (drawn === null ? afterNextPaint(() => setDrawn('list')) : undefined), [drawn]);
  return drawn;
}
