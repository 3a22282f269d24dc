import { useEffect, useRef, useState } from 'react';
import { invoke } from '../core/shell';
import { shellErrorText } from './appUpdate';
import { ensureNotificationPermission, islandClock, protocolLabel } from './island';
import type { IslandStatus } from '../core/api';
import '../core/ui/chartKit.css';
import './records.css';

const mark = (value: boolean) => (value ? '✓' : '✗');

/** Drives the shell's island commands by hand and mirrors the countdown; the desktop shell refuses them. */
export function IslandDemoCard() {
  const [status, setStatus] = useState<IslandStatus | null>(null);
  const [message, setMessage] = useState('');
  const [remaining, setRemaining] = useState(0);
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);
  const alive = useRef(true);

  const stopTimer = () => {
    if (timer.current !== null) clearInterval(timer.current);
    timer.current = null;
  };
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      stopTimer();
    };
  }, []);

  const queryStatus = async () => {
    try {
      const answer = await invoke<IslandStatus>('island_status');
      setStatus(answer);
      setRemaining(answer.remainingSec);
    } catch (failure) {
      setMessage(`查询失败：${shellErrorText(failure)}`);
    }
  };

  const start = async (seconds: number) => {
    try {
      const { allowed } = await ensureNotificationPermission();
      if (!allowed) {
        setMessage('通知权限被拒绝，无法上岛');
        return;
      }
      const answer = await invoke<{ canShowFocus?: boolean }>('island_start', { seconds, label: '专注' });
      // A start answered after the card has gone must not leave a timer behind.
      if (!alive.current) return;
      setRemaining(seconds);
      stopTimer();
      timer.current = setInterval(() => setRemaining((left) => Math.max(0, left - 1)), 1000);
      setMessage(
        answer?.canShowFocus
          ? `已上岛，剩余 ${islandClock(seconds)}（退到后台看状态栏胶囊/灵动岛）`
          : '本应用暂无焦点通知权限，已退化为普通通知（详见下方状态）',
      );
    } catch (failure) {
      setMessage(`上岛失败：${shellErrorText(failure)}`);
      return;
    }
    await queryStatus();
  };

  const stop = async () => {
    try {
      await invoke('island_stop');
    } catch (failure) {
      setMessage(`停止失败：${shellErrorText(failure)}`);
      return;
    }
    stopTimer();
    setRemaining(0);
    setMessage('已停止并撤岛');
    await queryStatus();
  };

  return (
    <section className="card device-card">
      <div className="device-card__title">灵动岛演示 · 专注倒计时</div>
      <button type="button" className="chc-btn" onClick={() => void queryStatus()}>
        查询设备/权限状态
      </button>
      {status && (
        <div className="muted device-card__status">
          <div>设备支持岛：{mark(status.supportIsland)}</div>
          <div>焦点协议：{protocolLabel(status.protocol)}</div>
          <div>焦点通知权限：{status.canShowFocus ? '✓' : '✗（无权限时退化为普通通知）'}</div>
          <div>通知权限：{mark(status.notificationsEnabled)}</div>
          {status.running && <div>{`计时中：${islandClock(remaining)}（原生驱动，页面数字仅镜像）`}</div>}
          {!status.canShowFocus && (
            <div className="device-card__advice">可尝试在 系统设置 → 通知与状态栏 → 本应用 中开启「焦点通知/超级岛」后重试。</div>
          )}
        </div>
      )}
      <div className="device-card__buttons">
        <button type="button" className="chc-btn" onClick={() => void start(1500)}>
          专注 25:00 上岛
        </button>
        <button type="button" className="chc-btn" onClick={() => void start(300)}>
          快速演示 5:00
        </button>
        <button type="button" className="chc-btn" onClick={() => void stop()}>
          停止撤岛
        </button>
      </div>
      {remaining > 0 && <div className="device-card__clock">{islandClock(remaining)}</div>}
      {message && <div className="muted device-card__line">{message}</div>}
    </section>
  );
}
