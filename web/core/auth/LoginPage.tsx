import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import { closeCurrentWindow, useFitWindowToElement, useWindowDrag } from '../chrome';
import { isDesktopShell } from '../env';
import { toastError } from '../ui/toast';
import { authStore } from './authStore';
import { releaseHeldPress, typedBeforeStart } from './signInCardFirst';

const SIGN_IN_HINT =
  '账号在微信小程序中自动创建，不支持在此注册。首次登录前请在小程序 「我的 → 头像 → 账号安全」中设置密码；用户码在同一页可查看与修改。';

// Matches nothing: every bare part of the card moves the window.
const NO_EXCLUSION = '.login-never-match';

export default function LoginPage() {
  const navigate = useNavigate();
  const desktop = isDesktopShell();
  const card = useRef<HTMLFormElement>(null);
  const accountInput = useRef<HTMLInputElement>(null);
  const passwordInput = useRef<HTMLInputElement>(null);
  const [account, setAccount] = useState(() => typedBeforeStart('login-account'));
  const [password, setPassword] = useState(() => typedBeforeStart('login-password'));
  const [accountError, setAccountError] = useState('');
  const [passwordError, setPasswordError] = useState('');
  const [busy, setBusy] = useState(false);

  useFitWindowToElement(card);
  useEffect(releaseHeldPress, []);
  // Arriving here (signed out, or sent by the guard), the next step is the account field;
  // a field the user already chose on the card drawn before the scripts keeps the focus.
  useEffect(() => {
    if (document.activeElement === null || document.activeElement === document.body) accountInput.current?.focus();
  }, []);
  const drag = useWindowDrag(NO_EXCLUSION, false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const login = account.trim();
    setAccountError(login ? '' : '请输入用户码或邮箱');
    setPasswordError(password ? '' : '请输入密码');
    if (!login) {
      accountInput.current?.focus();
      return;
    }
    if (!password) {
      passwordInput.current?.focus();
      return;
    }
    setBusy(true);
    try {
      await authStore.getState().login({ login, password });
      navigate('/');
    } catch (error) {
      toastError(error);
      accountInput.current?.focus();
    } finally {
      setBusy(false);
    }
  };

  return (
    <main className="login-wrap">
      <form ref={card} className="login-card" onSubmit={submit} noValidate {...(desktop ? drag : {})}>
        {desktop && (
          <button type="button" className="login-close" aria-label="关闭窗口" title="关闭" onClick={() => void closeCurrentWindow()}>
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
              <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" stroke="currentColor" strokeWidth="1.2" />
            </svg>
          </button>
        )}
        <h1>Kelvra · Orvane</h1>
        <label className="field-label" htmlFor="login-account">
          用户码 / 邮箱
        </label>
        <input
          ref={accountInput}
          id="login-account"
          className="field"
          placeholder="用户码 / 邮箱"
          autoComplete="username"
          value={account}
          aria-invalid={accountError ? true : undefined}
          aria-describedby={accountError ? 'login-account-error' : undefined}
          onChange={(event) => {
            setAccount(event.target.value);
            setAccountError('');
          }}
        />
        {accountError && (
          <div id="login-account-error" className="field-error" role="alert">
            {accountError}
          </div>
        )}
        <label className="field-label" htmlFor="login-password">
          密码
        </label>
        <input
          ref={passwordInput}
          id="login-password"
          className="field"
          type="password"
          placeholder="密码"
          autoComplete="current-password"
          value={password}
          aria-invalid={passwordError ? true : undefined}
          aria-describedby={passwordError ? 'login-password-error' : undefined}
          onChange={(event) => {
            setPassword(event.target.value);
            setPasswordError('');
          }}
        />
        {passwordError && (
          <div id="login-password-error" className="field-error" role="alert">
            {passwordError}
          </div>
        )}
        <button type="submit" className="btn primary"
          style={{ width: '100%' }} disabled={busy}>
          {busy ? '登录中…' : '登录'}
        </button>
        <p className="muted" style={{ fontSize: 12, marginTop: 14, marginBottom: 0, lineHeight: 1.6 }}>
          {SIGN_IN_HINT}
        </p>
      </form>
    </main>
  );
}
