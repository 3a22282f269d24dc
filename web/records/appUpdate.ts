import { version as FRONT_END_VERSION } from '../package.json';
import { appVersion, invoke } from '../core/shell';
import type { AppUpdate } from '../core/api';

/** The shell's "update-progress" event; the card reads only `pct`. */
export interface UpdateProgressPayload {
  downloaded: number;
  /** 0 to 100. */
  pct: number;
  total: number;
}

export type UpdatePhase = 'idle' | 'downloading' | 'ready' | 'available';

/** A version part's number: its leading digits, 0 when it starts with anything else. */
const partNumber = (part: string) => {
  const digits = /^\d+/.exec(part);
  return digits ? Number(digits[0]) : 0;
};

/** 1 when a is newer than b, -1 when older, 0 when equal; parts split at "." and "-", missing ones count 0. */
export function compareVersions(a: string, b: string): number {
  const left = a.split(/[.-]/).map(partNumber);
  const right = b.split(/[.-]/).map(partNumber);
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    const x = left[i] ?? 0;
    const y = right[i] ?? 0;
    if (x !== y) return x > y ? 1 : -1;
  }
  return 0;
}

const PLATFORMS = ['android', 'windows', 'macos', 'linux'];

/** The shell's platform name; any other answer, or no shell, reads "web". */
export async function platformName(): Promise<string> {
  try {
    const answer = await invoke<unknown>('platform_os');
    return PLATFORMS.includes(answer as string) ? (answer as string) : 'web';
  } catch {
    return 'web';
  }
}

/**
 * The running application's version. Outside the shell the front end's own
 * build version stands in: it is built into the same executable, so it names
 * the same release.
 */
export const runningVersion = (): Promise<string> => appVersion().catch(() => FRONT_END_VERSION);

/** The installer for this platform: the Windows one on "windows", the Android package elsewhere. */
export const downloadAddress = (latest: AppUpdate, platform: string) =>
  (platform === 'windows' ? latest.win_url : latest.apk_url) ?? '';

/** A rejected shell call's text: the shell rejects with plain text. */
export const shellErrorText = (failure: unknown) =>
  typeof failure === 'string' ? failure : failure instanceof Error ? failure.message : String(failure);
