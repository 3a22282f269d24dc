import { useEffect, useRef } from 'react';
import { REDUCED_MOTION_QUERY, useMediaQuery } from '../core/ui';

/** The spinner turns an eighth of a turn at a time: a turn a second, or one in three with reduced motion. */
const SPINNER_STEPS = 8;
const STEP_MS = 125;
const REDUCED_STEP_MS = 375;

/**
 * The map's busy spinner, turned by a timer a step at a time. A CSS animation would be
 * drawn every frame: where WebKit draws without compositing (the shell on a machine
 * without a GPU), redrawing the page sixty times a second took the page's main thread
 * from the goal details it was fetching meanwhile.
 */
export function StepSpinner() {
  const spinner = useRef<HTMLSpanElement>(null);
  const reduced = useMediaQuery(REDUCED_MOTION_QUERY);
  useEffect(() => {
    let step = 0;
    const timer = window.setInterval(
      () => {
        step = (step + 1) % SPINNER_STEPS;
        spinner.current?.style.setProperty('transform', `rotate(${(360 / SPINNER_STEPS) * step}deg)`);
      },
      reduced ? REDUCED_STEP_MS : STEP_MS,
    );
    return () => window.clearInterval(timer);
  }, [reduced]);
  return <span ref={spinner} className="gmf-spinner" aria-hidden="true" />;
}
