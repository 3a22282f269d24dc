import { useCallback, useEffect, useRef, useState } from 'react';
import { appApi, type AppUpdate } from '../core/api';
import { invoke, listen, type Unlisten } from '../core/shell';
import {
  compareVersions,
  downloadAddress,
  platformName,
  runningVersion,
  downloadErrorText,
  shellErrorText,
  type UpdatePhase,
  type UpdateProgressPayload,
} from './appUpdate';
import '../core/ui/chartKit.css';
import './records.css';

/** The running version, the latest published one, and its download with progress and installer start. */
export function AppUpdateCard() {
  const [version, setVersion] = useState('');
  const [checking, setChecking] = useState(true);
  const [latest, setLatest] = useState<AppUpdate | null>(null);
  const [hasUpdate, setHasUpdate] = useState(false);
  const [phase, setPhase] = useState<UpdatePhase>('idle');
  const [pct, setPct] = useState(0);
  const [error, setError] = useState('');
  const [platform, setPlatform] = useState('');
  const downloading = useRef(false);
  const alive = useRef(true);

  const check = useCallback(async () => {
    setChecking(true);
    setError('');
    try {
      const [running, os] = await Promise.all([runningVersion(), platformName()]);
      if (!alive.current) return;
      setVersion(running);
      setPlatform(os);
      const answer = await appApi.latestUpdate<AppUpdate>();
      if (!alive.current) return;
      setLatest(answer);
      setHasUpdate(Boolean(answer?.version) && compareVersions(answer.version, running) === 1);
      setPhase((current) => (current === 'downloading' ? current : 'idle'));
    } catch {
      // A failed check says nothing; what is known stays shown.
    } finally {
      if (alive.current) setChecking(false);
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    void check();
    let stop: Unlisten | null = null;
    let gone = false;
    listen<UpdateProgressPayload>('update-progress', (payload) => {
      if (!gone) setPct(payload.pct);
    }).then(
      (unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      },
      () => {},
    );
    return () => {
      alive.current = false;
      gone = true;
      stop?.();
    };
  }, [check]);

  const update = async () => {
    if (!latest || downloading.current) return;
    const url = downloadAddress(latest, platform);
    if (!url) return;
    downloading.current = true;
    setError('');
    setPct(0);
    setPhase('downloading');
    try {
      const path = await invoke<string>('update_download', { url, total: null });
      setPhase('ready');
      await invoke('update_install', { path });
    } catch (failure) {
      setError(downloadErrorText(shellErrorText(failure)));
      setPhase('available');
    } finally {
      downloading.current = false;
    }
  };

  const busy = phase === 'downloading' || phase === 'ready';
  return (
    <section className="card update-card">
      <div className="card-title">
        Kelvra Orvane
        {version && <span className="muted update-card__version">v{version}</span>}
      </div>
      <p className="muted update-card__text">习惯打卡与数据复盘的客户端，与小程序同一账号体系。</p>
      <div className="update-card__lines">
        {checking && <div className="muted update-card__text">检查更新中…</div>}
        {!checking && !hasUpdate && !busy && <div className="muted update-card__text">已是最新版本</div>}
        {hasUpdate && !busy && latest && (
          <>
            <div className="update-card__offer">发现新版本 v{latest.version}</div>
            {latest.notes && <div className="muted update-card__text update-card__notes">{latest.notes}</div>}
            <div>
              <button type="button" className="chc-btn" onClick={() => void update()}>
                立即更新
              </button>
            </div>
            {platform === 'windows' && (
              <div className="muted update-card__small">将下载安装包并启动安装向导，Orvane 会关闭进入安装；装完从开始菜单重新打开。</div>
            )}
          </>
        )}
        {phase === 'downloading' && (
          <div>
            <div className="update-card__progress-text">{`下载中… ${pct}%`}</div>
            <div className="update-card__track" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={pct}>
              <div className="update-card__fill" style={{ width: `${pct}%` }} />
            </div>
          </div>
        )}
        {phase === 'ready' && platform !== 'windows' && (
          <div className="update-card__text">下载完成，已唤起系统安装器 —— 请在弹窗中确认安装。</div>
        )}
        {error && <div className="muted update-card__text">{error}</div>}
        {!checking && (
          <div>
            <button type="button" className="chc-btn" onClick={() => void check()}>
              检查更新
            </button>
          </div>
        )}
      </div>
    </section>
  );
}
