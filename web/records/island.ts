import { isPermissionGranted, requestPermission } from '../core/shell';

export const ISLAND_PROTOCOL_LABELS: Readonly<Record<number, string>> = {
  0: '不支持',
  1: 'OS1 焦点通知',
  2: 'OS2 焦点通知',
  3: 'OS3 超级岛',
};

export const protocolLabel = (protocol: number) => ISLAND_PROTOCOL_LABELS[protocol] ?? String(protocol);

/** Seconds as "MM:SS": minutes at least two digits, never below zero. */
export function islandClock(seconds: number): string {
  const r = Math.max(seconds, 0);
  const minutes = Math.floor(r / 60);
  const rest = Math.floor(r % 60);
  return `${String(minutes).padStart(2, '0')}:${String(rest).padStart(2, '0')}`;
}

/** Whether notifications may be posted, asking for the permission when they may not yet. */
export async function ensureNotificationPermission(): Promise<{ allowed: boolean; answer: string | null }> {
  if (await isPermissionGranted()) return { allowed: true, answer: null };
  const answer = await requestPermission();
  return { allowed: answer === 'granted', answer };
}
