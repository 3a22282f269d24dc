import { useCallback, useEffect, useRef } from 'react';

/**
 * Numbers a page's loads: `begin()` starts a load and returns its check, which
 * stays true only while no newer load has begun and the page is still open.
 */
export function useLoadSequence(): () => () => boolean {
  const sequence = useRef(0);
  useEffect(
    () => () => {
      sequence.current += 1;
    },
    [],
  );
  return useCallback(() => {
    sequence.current += 1;
    const mine = sequence.current;
    return () => mine === sequence.current;
  }, []);
}
