import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import type { Stats } from '../api';
import { authStore } from '../auth/authStore';
import { avatarLetter } from '../frame/navigation';
import { AsyncState, ConfirmModal, InfoHint, loadErrorText, StatCard } from '../ui';
import { useLevel, yearOfStats, type LevelInfo } from './level';
import { ThemeDots } from './ThemeDots';
import './account.css';

const XP_FORMULA = 'XP = 打卡×2 + 完美日×15 + 专注(每10分钟×1) + 当前连击×1';

function IdentityCard() {
  const user = authStore((state) => state.user);
  return (
    <section className="card">
      <div className="card-title">账号与外观</div>
      <div className="account-identity">
        <div className="account-identity__who">
          <span className="account-avatar" aria-hidden="true">
            {avatarLetter(user?.nickname)}
          </span>
          <div>
            <div className="account-name">{user?.nickname}</div>
            <div className="muted">
              用户码 <span className="account-code">{user?.user_code || '—'}</span>
            </div>
            <div className="muted">{`注册于 ${(user?.created_at ?? '').slice(0, 10)}`}</div>
          </div>
        </div>
        <div className="account-identity__themes">
          <ThemeDots />
          <div className="muted">多主题切换，整站即时生效。</div>
        </div>
      </div>
    </section>
  );
}

function LevelSummary({ level }: { level: LevelInfo | null }) {
  const percent = level ? Math.round(level.progress * 100) : 0;
  return (
    <>
      <div className="account-level">
        <span className="account-level__badge">{level ? `Lv.${level.level}` : '—'}</span>
        <div className="account-level__text">
          <div className="account-level__title">{level ? level.title : '等级计算中'}</div>
          <div className="muted account-level__next">
            {level ? (
              <>
                {`距「${level.nextTitle}」还需 ${level.xpForLevel - level.xpInLevel} XP`}
                <InfoHint text={XP_FORMULA} label="晋级经验公式" />
              </>
            ) : (
              '正在汇总打卡与专注数据…'
            )}
          </div>
        </div>
      </div>
      <div className="xp-bar" role="progressbar" aria-label="本级经验" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
        <div className="xp-bar__fill" style={{ width: `${percent}%` }} />
      </div>
      {level && <div className="muted">{`累计经验 ${level.xp} XP · 本级 ${level.xpInLevel}/${level.xpForLevel}`}</div>}
    </>
  );
}

/** The year's check-in figures, loaded by the page itself with a retry of its own. */
function useAchievements() {
  const [stats, setStats] = useState<Stats | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );
  const load = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      const answer = await yearOfStats<Stats>();
      if (live.current) setStats(answer);
    } catch (failure) {
      if (live.current) setError(loadErrorText(failure));
    } finally {
      if (live.current) setLoading(false);
    }
  }, []);
  useEffect(() => {
    void load();
  }, [load]);
  return { stats, loading, error, retry: load };
}

function Achievements() {
  const { stats, loading, error, retry } = useAchievements();
  const summary = stats?.summary;
  return (
    <AsyncState loading={loading} error={error} onRetry={retry}>
      {summary && (
        <div className="ach-grid">
          <StatCard label="近 12 月打卡" value={summary.total_done} unit="次" />
          <StatCard label="完美日" value={summary.perfect_days} unit="天" />
          <StatCard label="最长连击" value={summary.best_streak} unit="天" />
          <StatCard label="当前连击和" value={summary.total_current_streak} unit="天" />
        </div>
      )}
    </AsyncState>
  );
}

/** The account: identity and theme, level and achievements, and signing out. */
export default function AccountPage() {
  const userId = authStore((state) => state.user?.id);
  const level = useLevel(userId);
  const navigate = useNavigate();
  const [confirming, setConfirming] = useState(false);

  const signOut = () => {
    setConfirming(false);
    authStore.getState().logout();
    navigate('/login');
  };

  return (
    <div className="account-page">
      <IdentityCard />
      <section className="card account-growth">
        <div className="card-title">游戏化晋级</div>
        <LevelSummary level={level} />
        <Achievements />
      </section>
      <button type="button" className="card account-signout" onClick={() => setConfirming(true)}>
        退出登录
      </button>
      <ConfirmModal
        open={confirming}
        title="退出登录？"
        content="退出后需要重新登录才能回到 Orvane。"
        confirmText="退出"
        onConfirm={signOut}
        onClose={() => setConfirming(false)}
      />
    </div>
  );
}
