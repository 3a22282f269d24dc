import type { ReactElement } from 'react';

const DRAWINGS = {
  target: (
    <>
      <circle cx="12" cy="12" r="9" />
      <circle cx="12" cy="12" r="5" />
      <circle cx="12" cy="12" r="1.6" fill="currentColor" />
    </>
  ),
  chart: (
    <>
      <path d="M3 20h18" />
      <path d="M6 20v-5M11 20v-9M16 20V6" />
    </>
  ),
  arc: (
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M12 3v2.5M21 12h-2.5M12 21v-2.5M3 12h2.5" />
      <path d="M12 12l4.5-4.5" />
      <circle cx="12" cy="12" r="1.6" fill="currentColor" />
    </>
  ),
  person: (
    <>
      <circle cx="12" cy="8" r="4" />
      <path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7" />
    </>
  ),
  gear: (
    <>
      <circle cx="12" cy="12" r="3.5" />
      <path d="M12 3v3M12 18v3M3 12h3M18 12h3M5.6 5.6l2.1 2.1M16.3 16.3l2.1 2.1M5.6 18.4l2.1-2.1M16.3 7.7l2.1-2.1" />
    </>
  ),
  robot: (
    <>
      <rect x="5" y="8" width="14" height="11" rx="3" />
      <path d="M12 8V5" />
      <circle cx="12" cy="4" r="1" />
      <circle cx="9.5" cy="12.5" r="1.1" fill="currentColor" />
      <circle cx="14.5" cy="12.5" r="1.1" fill="currentColor" />
      <path d="M10 16h4M3 12v3M21 12v3" />
    </>
  ),
  sprout: (
    <>
      <path d="M12 21v-9" />
      <path d="M12 12c0-4-3-6-7-6 0 4 3 6 7 6z" />
      <path d="M12 14c0-3.5 2.5-5.5 6-5.5 0 3.5-2.5 5.5-6 5.5z" />
    </>
  ),
  route: (
    <>
      <circle cx="6" cy="18" r="2.5" />
      <circle cx="18" cy="6" r="2" fill="currentColor" />
      <path d="M8.5 18H15a3 3 0 0 0 0-6H9a3 3 0 0 1 0-6h7" />
    </>
  ),
  graph: (
    <>
      <circle cx="12" cy="12" r="2.5" fill="currentColor" />
      <circle cx="5" cy="6" r="2" />
      <circle cx="19" cy="6" r="2" />
      <circle cx="12" cy="20" r="2" />
      <path d="M10.2 10.5L6.5 7.3M13.8 10.5l3.7-3.2M12 14.5V18" />
    </>
  ),
} satisfies Record<string, ReactElement>;

export type NavIconName = keyof typeof DRAWINGS;

/** A navigation icon, 1 em square, stroked in the current text colour. */
export function NavIcon({ name }: { name: NavIconName }) {
  if (!Object.hasOwn(DRAWINGS, name)) throw new Error(`NavIcon: unknown icon key "${name}"`);
  return (
    <svg
      className="nav-icon"
      viewBox="0 0 24 24"
      width="1em"
      height="1em"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.75}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {DRAWINGS[name]}
    </svg>
  );
}
