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

const DOWNLOAD_STATUS_TEXT: Record<number, string> = {
  401: '需要重新登录',
  403: '没有下载权限',
  404: '安装包不存在',
  410: '安装包已下架',
};

/**
 * A failed download as the card says it: the shell answers an HTTP failure as
 * "下载失败：HTTP <status> <reason>" with the reason in English; the card reads
 * the status in Chinese. Any other text is shown as the shell gave it.
 */
export function downloadErrorText(shellText: string): string {
  const http = /^下载失败：HTTP (\d{3})\b/.exec(shellText);
  if (!http) return shellText;
  const status = Number(http[1]);
  const meaning = DOWNLOAD_STATUS_TEXT[status] ?? (status >= 500 ? '服务器出错，请稍后再试' : '服务器拒绝了下载');
  return `下载失败：${meaning}（${status}）`;
}
