import { useCallback, useState, type FormEvent } from 'react';
import { adminApi, type AppUpdate } from '../core/api';
import { AsyncState, toastError, toastSuccess } from '../core/ui';
import { isOverLimit, textLimitProblem } from '../core/utils';
// The text-button class chc-btn lives in the chart kit's stylesheet.
import '../core/ui/chartKit.css';
import { publishableVersion, publishedAtText, UPDATE_NOTES_MAX, VERSION_REFUSED } from './updates';
import { useAdminList } from './adminHooks';

/** Publishing application versions, and the versions published so far. */
export function AppUpdatesAdmin() {
  const load = useCallback(() => adminApi.appUpdates<AppUpdate>(), []);
  const { items: history, loading, error, reload } = useAdminList(load);
  const [version, setVersion] = useState('');
  const [notes, setNotes] = useState('');
  const [publishing, setPublishing] = useState(false);

  // Said as soon as the notes grow too long (a paste included); nothing is published until they fit.
  const tooLong = textLimitProblem([{ label: '更新说明', text: notes, max: UPDATE_NOTES_MAX }]);

  const publish = async (event: FormEvent) => {
    event.preventDefault();
    if (tooLong) return;
    const checked = publishableVersion(version);
    if (checked === null) {
      toastError(new Error(VERSION_REFUSED));
      return;
    }
    setPublishing(true);
    try {
      await adminApi.createAppUpdate({ version: checked, notes: notes.trim() });
      toastSuccess(`已发布 v${checked}`);
      setVersion('');
      setNotes('');
      void reload();
    } catch (failure) {
      toastError(failure);
    } finally {
      setPublishing(false);
    }
  };

  return (
    <section className="adm-updates">
      <form className="card adm-card" onSubmit={(event) => void publish(event)}>
        <div className="card-title">发布新版本</div>
        <p className="muted adm-hint">
          先用 <code>bash dev/upload-release.sh</code> 上传安装包到服务器 /releases/，
          再在这里发布版本记录（记录发布后 Android / Windows 客户端即会提示更新）。
        </p>
        <div className="adm-publish-row">
          <input
            className="adm-version"
            required
            placeholder="版本号，如 0.1.2"
            aria-label="版本号"
            value={version}
            onChange={(event) => setVersion(event.target.value)}
          />
          <button type="submit" className="chc-btn" disabled={publishing || version.trim() === ''}>
            {publishing ? '发布中…' : '发布'}
          </button>
        </div>
        <textarea
          className="adm-notes"
          rows={3}
          placeholder="更新说明（可选，展示在客户端更新卡上）"
          aria-label="更新说明"
          aria-invalid={isOverLimit(notes, UPDATE_NOTES_MAX)}
          value={notes}
          onChange={(event) => setNotes(event.target.value)}
        />
        {tooLong && <div className="adm-form-error">{tooLong}</div>}
      </form>
      <section className="card adm-card">
        <div className="card-title">发布历史</div>
        <AsyncState
          loading={loading}
          error={error}
          onRetry={() => void reload()}
          empty={history.length === 0}
          emptyText="还没有发布记录"
        >
          <table className="adm-history">
            <thead>
              <tr>
                <th>版本</th>
                <th>说明</th>
                <th>发布时间（UTC）</th>
              </tr>
            </thead>
            <tbody>
              {history.map((entry) => (
                <tr key={entry.id ?? entry.version}>
                  <td>
                    <b>v{entry.version}</b>
                  </td>
                  <td className="adm-history-notes">{entry.notes || '—'}</td>
                  <td>{publishedAtText(entry.created_at)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </AsyncState>
      </section>
    </section>
  );
}
