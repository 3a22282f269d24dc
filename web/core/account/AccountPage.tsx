import { useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { authStore } from '../auth/authStore';
import { ConfirmModal } from '../ui/ConfirmModal';

/** Placeholder of the account page: the account's identity and signing out. */
export default function AccountPage() {
  const user = authStore((state) => state.user);
  const navigate = useNavigate();
  const [confirming, setConfirming] = useState(false);

  const signOut = () => {
    setConfirming(false);
    authStore.getState().logout();
    navigate('/login');
  };

  return (
    <div className="grid">
      <section className="card">
        <div className="card-title">账号与外观</div>
        <p>{user?.nickname}</p>
        <p className="muted">用户码 {user?.user_code || '—'}</p>
      </section>
      <button type="button" className="btn" onClick={() => setConfirming(true)}>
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
