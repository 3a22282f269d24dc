import { useState } from 'react';
import { sendNotification } from '../core/shell';
import { shellErrorText } from './appUpdate';
import { ensureNotificationPermission } from './island';
import '../core/ui/chartKit.css';
import './records.css';

/** Checks, and if needed asks for, the notification permission and posts one test notification. */
export function NotificationTestCard() {
  const [status, setStatus] = useState('');

  const sendTest = async () => {
    try {
      const { allowed, answer } = await ensureNotificationPermission();
      if (answer !== null) setStatus(allowed ? '通知权限已授予' : `通知权限被拒绝：${answer}`);
      if (!allowed) return;
      await sendNotification('Kelvra Orvane', '这是一条测试通知 —— 链路已打通。');
      setStatus('通知已发出，请下拉系统通知栏查看');
    } catch (failure) {
      setStatus(`发送失败：${shellErrorText(failure)}`);
    }
  };

  return (
    <section className="card device-card">
      <div className="device-card__title">通知测试</div>
      <button type="button" className="chc-btn" onClick={() => void sendTest()}>
        发送测试通知
      </button>
      {status && <div className="muted device-card__line">{status}</div>}
    </section>
  );
}
