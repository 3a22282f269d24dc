/**
 * The two time texts of focus periods, shared by the timer dialog and the
 * floating card (which loads only this module of the focus timer).
 */

const pad2 = (n: number) => String(n).padStart(2, '0');

/** A countdown clock: "MM:SS", or "H:MM:SS" from one hour on; parts of a second round up. */
export function formatClock(seconds: number): string {
  const s = Math.max(0, Math.ceil(seconds)) || 0;
  const hours = Math.floor(s / 3600);
  const minutes = Math.floor((s % 3600) / 60);
  const rest = s % 60;
  const tail = `${pad2(minutes)}:${pad2(rest)}`;
  return hours > 0 ? `${hours}:${tail}` : tail;
}

/** A spent duration in words; seconds are left out from one hour on. */
export function formatDuration(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds)) || 0;
  const m = Math.floor(s / 60);
  if (m < 1) return `${s} 秒`;
  if (m < 60) return s % 60 > 0 ? `${m} 分 ${s % 60} 秒` : `${m} 分钟`;
  const h = Math.floor(m / 60);
  const r = m % 60;
  return r > 0 ? `${h} 小时 ${r} 分` : `${h} 小时`;
}
