import { useCallback, useRef, useState, type FormEvent } from 'react';
import { adminApi, type AmbientSound } from '../core/api';
import { ConfirmModal, toastError, toastSuccess } from '../core/ui';
import { overLimitMark, tableLimits, textLimitProblem } from '../core/utils';
import { AdmField } from './AdminDialog';
import { AdminTable, RowActions, StatusCell } from './AdminTable';
import { SoundEditModal } from './SoundEditModal';
import { NEW_SOUND_FIELDS, SOUND_FILE_TYPES, SOUND_LIMITS, SOUND_SLUG_PATTERN, soundFileForm, type SoundUploadFields, soundUploadForm } from './sounds';
import { useAdminList, useDeleteConfirmation, useExclusiveChange } from './adminHooks';

const COLUMNS = [
  { label: '试听' },
  { label: 'slug' },
  { label: '名称' },
  { label: '描述' },
  { label: '排序' },
  { label: '状态' },
  { label: '出处' },
  { label: '操作', className: 'adm-cell-actions' },
];

function SoundsNotice() {
  return (
    <div className="adm-notice">
      小程序端音源清单目前为内置 5 首（硬编码）：<b>替换内置音频立即生效</b>；<b>新增音源</b>
      需等小程序发版接入动态清单（<code>GET /ambient-sounds</code>） 后对用户可见。
    </div>
  );
}

function UploadCard({ onUploaded }: { onUploaded: () => void }) {
  const [fields, setFields] = useState<SoundUploadFields>(NEW_SOUND_FIELDS);
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const text = (key: keyof SoundUploadFields) => ({
    value: fields[key],
    onChange: (event: { target: { value: string } }) => setFields((f) => ({ ...f, [key]: event.target.value })),
    ...overLimitMark(SOUND_LIMITS, key, fields[key]),
  });
  // Said as soon as a text grows too long (a paste included); nothing is sent until it fits.
  const tooLong = textLimitProblem(tableLimits(SOUND_LIMITS, fields));

  const upload = async (event: FormEvent) => {
    event.preventDefault();
    const file = fileInput.current?.files?.[0];
    if (!file || tooLong) return;
    setBusy(true);
    try {
      await adminApi.createSound(soundUploadForm(fields, file));
      toastSuccess(`已上传「${fields.label.trim()}」`);
      setFields(NEW_SOUND_FIELDS);
      if (fileInput.current) fileInput.current.value = '';
      onUploaded();
    } catch (failure) {
      toastError(failure);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="card adm-card">
      <div className="card-title">上传新背景音</div>
      <form className="adm-form" onSubmit={(event) => void upload(event)}>
        <AdmField label="音频文件（mp3 / wav / m4a / aac，≤20MB，建议 45s 循环）" wide>
          <input ref={fileInput} type="file" accept={SOUND_FILE_TYPES} required />
        </AdmField>
        <AdmField label="slug（音源 id，创建后不可改）">
          <input required pattern={SOUND_SLUG_PATTERN} placeholder="如 thunder（小写字母/数字/连字符）" {...text('slug')} />
        </AdmField>
        <AdmField label="展示名">
          <input required placeholder="如 雷雨" {...text('label')} />
        </AdmField>
        <AdmField label="图标（单个 emoji）">
          <input {...text('icon')} />
        </AdmField>
        <AdmField label="排序">
          <input type="number" step={10} {...text('sort_order')} />
        </AdmField>
        <AdmField label="一句话描述" wide>
          <input placeholder="如 远雷与大雨，掩蔽杂音" {...text('hint')} />
        </AdmField>
        <AdmField label="素材出处" wide>
          <input placeholder="如 Freesound CC0（链接）" {...text('credit')} />
        </AdmField>
        {tooLong && <div className="adm-form-error adm-field--wide">{tooLong}</div>}
        <div className="adm-dialog-actions adm-field--wide">
          <button type="submit" className="btn primary" disabled={busy}>
            {busy ? '上传中…' : '上传'}
          </button>
        </div>
      </form>
    </section>
  );
}

interface HeldReplacement {
  sound: AmbientSound;
  file: File;
}

/** The ambient sounds offered for focus sessions: upload, edit, enable, replace and delete. */
export function SoundsAdmin() {
  const load = useCallback(() => adminApi.sounds<AmbientSound>(), []);
  const { items: sounds, loading, error, reload } = useAdminList(load);

  const [editing, setEditing] = useState<AmbientSound | null>(null);
  const enabling = useExclusiveChange(() => void reload());
  const replaceInput = useRef<HTMLInputElement>(null);
  const replaceTarget = useRef<AmbientSound | null>(null);
  const [replacement, setReplacement] = useState<HeldReplacement | null>(null);
  const [replaceBusy, setReplaceBusy] = useState(false);
  const deletion = useDeleteConfirmation<AmbientSound>(adminApi.deleteSound, () => void reload());

  const toggleEnabled = (sound: AmbientSound) =>
    void enabling.run(
      sound.id,
      () => adminApi.updateSound(sound.id, { enabled: !sound.enabled }),
      sound.enabled ? '已停用（用户端清单隐藏）' : '已启用',
    );

  const chooseReplacement = (sound: AmbientSound) => {
    replaceTarget.current = sound;
    replaceInput.current?.click();
  };

  const replacementChosen = () => {
    const input = replaceInput.current;
    const file = input?.files?.[0];
    // Emptied at once, so choosing the same file again is a change too.
    if (input) input.value = '';
    const sound = replaceTarget.current;
    if (file && sound) setReplacement({ sound, file });
  };

  const confirmReplacement = async () => {
    if (!replacement) return;
    setReplaceBusy(true);
    try {
      await adminApi.replaceSoundFile(replacement.sound.id, soundFileForm(replacement.file));
      toastSuccess('音频已替换');
      void reload();
    } catch (failure) {
      toastError(failure);
    } finally {
      setReplaceBusy(false);
      setReplacement(null);
    }
  };

  const row = (sound: AmbientSound) => (
    <tr key={sound.id}>
      <td className="adm-cell-audio">
        <audio controls preload="none" src={sound.url} aria-label={`试听 ${sound.label}`} />
      </td>
      <td className="adm-cell-meta">
        <code className="adm-code">{sound.slug}</code>
      </td>
      <td className="adm-cell-name">
        <div className="adm-name">
          {sound.icon} {sound.label}
        </div>
        <div className="adm-sub">{sound.filename}</div>
      </td>
      <td className="adm-cell-desc">{sound.hint || '—'}</td>
      <td className="adm-cell-meta" data-label="排序">
        {sound.sort_order}
      </td>
      <StatusCell on={sound.enabled} text={sound.enabled ? '启用' : '停用'} />
      <td className="adm-cell-meta adm-cell-credit" data-label="出处">
        {sound.credit || '—'}
      </td>
      <RowActions
        busy={enabling.busy}
        onEdit={() => setEditing(sound)}
        actions={[
          { label: sound.enabled ? '停用' : '启用', onClick: () => toggleEnabled(sound) },
          { label: '替换音频', onClick: () => chooseReplacement(sound) },
        ]}
        onDelete={() => deletion.open(sound)}
      />
    </tr>
  );

  return (
    <section className="adm-tab adm-stack">
      <SoundsNotice />
      <UploadCard onUploaded={() => void reload()} />
      <AdminTable
        columns={COLUMNS}
        items={sounds}
        loading={loading}
        error={error}
        onRetry={() => void reload()}
        emptyText="暂无背景音，先在上方上传"
        row={row}
      />
      <input
        ref={replaceInput}
        type="file"
        accept={SOUND_FILE_TYPES}
        hidden
        aria-label="替换音频文件"
        onChange={replacementChosen}
      />
      {editing && (
        <SoundEditModal
          sound={editing}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            void reload();
          }}
        />
      )}
      <ConfirmModal
        open={replacement !== null}
        title="替换音频"
        content={
          replacement && (
            <>
              用「{replacement.file.name}」替换「{replacement.sound.label}」的音频？
              <br />
              同格式替换不改变 URL，小程序端立即生效。
            </>
          )
        }
        confirmText="替换"
        busy={replaceBusy}
        onConfirm={() => void confirmReplacement()}
        onClose={() => setReplacement(null)}
      />
      <ConfirmModal
        open={deletion.target !== null}
        danger
        title="删除背景音？"
        content={deletion.target ? `删除背景音「${deletion.target.label}」？音频文件将一并删除。` : undefined}
        confirmText="删除"
        busy={deletion.busy}
        onConfirm={() => void deletion.confirm()}
        onClose={deletion.close}
      />
    </section>
  );
}
