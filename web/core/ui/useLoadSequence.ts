import { useCallback, useEffect, useRef } from 'react';

/**
 * Numbers a component's runs of one kind (loads, layouts, focus moves): `begin()`
 * starts a run and returns its check, which stays true only while no newer run has
 * begun and the component is still mounted. Only the newest answer is applied.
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
