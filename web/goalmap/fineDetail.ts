/**
 * The cards' finest decorations: the goal card's soft shadow (its blur reaches 3 px past
 * the card) and the progress bar's rounded ends (2 px). Zoomed out so far that the largest
 * of them covers less than a pixel on screen, they cannot be seen, yet a browser drawing
 * without a GPU still spends most of a frame on them (a blurred shadow per card, a
 * rounded clip per bar), so the map leaves them out there.
 */
const FINE_DETAIL_PX = 3;

/** Whether the cards' fine decorations show at this zoom (see above). */
export function fineDetailShows(zoom: number): boolean {
  return zoom * FINE_DETAIL_PX >= 1;
}
