import { invoke } from '../../core/shell';
import { closeFocusCard, openFocusCard, sendFocusSync } from './cardBridge';

/**
 * The running countdown outside the page: the island on Android, the floating
 * focus card on Windows, nothing elsewhere. Calls are fired and forgotten;
 * their failures never reach the focus period.
 */

export type Platform = 'android' | 'windows' | 'macos' | 'linux' | 'web';

const KNOWN: readonly Platform[] = ['android', 'windows', 'macos', 'linux'];
const ignore = () => {};

let platform: Promise<Platform> | null = null;

/** The shell's platform, asked once for the life of the page; "web" without an answer. */
export function getPlatform(): Promise<Platform> {
  platform ??= invoke<unknown>('platform_os').then(
    (answer) => (KNOWN.includes(answer as Platform) ? (answer as Platform) : 'web'),
    () => 'web' as const,
  );
  return platform;
}

export interface CountdownLabel {
  label: string;
  icon?: string;
}

/** A running countdown of `seconds` out of `totalSec`. */
export function showCountdown(seconds: number, totalSec: number, { label, icon }: CountdownLabel): void {
  const deadlineMs = Date.now() + seconds * 1000;
  void getPlatform().then((os) => {
    if (os === 'android') invoke('island_start', { seconds, label }).catch(ignore);
    else if (os === 'windows') void openFocusCard({ label, icon, deadlineMs, totalSec, phase: 'running' });
  });
}

/** A paused countdown with `remaining` seconds left: the island stops, the card stays and shows the pause. */
export function showPaused(remaining: number, totalSec: number, { label, icon }: CountdownLabel): void {
  const deadlineMs = Date.now() + remaining * 1000;
  void getPlatform().then((os) => {
    if (os === 'android') invoke('island_stop').catch(ignore);
    else if (os === 'windows') {
      void sendFocusSync({ label, icon, deadlineMs, totalSec, phase: 'paused', frozenRemainingSec: remaining });
    }
  });
}

export function hideCountdown(): void {
  void getPlatform().then((os) => {
    if (os === 'android') invoke('island_stop').catch(ignore);
    else if (os === 'windows') void closeFocusCard();
  });
}
