import { useState, type FormEvent } from 'react';
import { adminApi, type AmbientSound } from '../core/api';
import { toastSuccess } from '../core/ui';
import { overLimitMark, tableLimits, textLimitProblem } from '../core/utils';
import { AdmField, AdminDialog, DialogFooter } from './AdminDialog';
import { SOUND_LIMITS, soundEditBody, soundEditFields, type SoundEditFields } from './sounds';

interface SoundEditModalProps {
  sound: AmbientSound;
  onClose: () => void;
  /** Closes the form and reloads the list. */
  onSaved: () => void;
}

export function SoundEditModal({ sound, onClose, onSaved }: SoundEditModalProps) {
  const [fields, setFields] = useState<SoundEditFields>(() => soundEditFields(sound));
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const text = (key: 'label' | 'icon' | 'hint' | 'sort_order' | 'credit') => ({
    value: fields[key],
    onChange: (event: { target: { value: string } }) => setFields((f) => ({ ...f, [key]: event.target.value })),
    ...overLimitMark(SOUND_LIMITS, key, fields[key]),
  });
  // Said as soon as a text grows too long (a paste included); nothing is sent until it fits.
  const tooLong = textLimitProblem(tableLimits(SOUND_LIMITS, fields));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (tooLong) return;
    setError(null);
    setBusy(true);
    try {
      await adminApi.updateSound(sound.id, soundEditBody(fields));
      toastSuccess('已保存');
      onSaved();
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : '操作失败');
      setBusy(false);
    }
  };

  return (
    <AdminDialog title="编辑背景音" onClose={onClose}>
      <form className="adm-form" onSubmit={(event) => void submit(event)}>
        <AdmField label="slug（音源 id，不可改）">
          <input readOnly value={sound.slug} />
        </AdmField>
        <AdmField label="当前文件">
          <input readOnly value={sound.filename} />
        </AdmField>
        <AdmField label="展示名 *">
          <input required {...text('label')} />
        </AdmField>
        <AdmField label="图标（单个 emoji）">
          <input {...text('icon')} />
        </AdmField>
        <AdmField label="一句话描述" wide>
          <input {...text('hint')} />
        </AdmField>
        <AdmField label="排序（小者靠前）">
          <input type="number" {...text('sort_order')} />
        </AdmField>
        <label className="adm-check">
          <input
            type="checkbox"
            checked={fields.enabled}
            onChange={(event) => setFields((f) => ({ ...f, enabled: event.target.checked }))}
          />
          启用（用户端清单可见）
        </label>
        <AdmField label="素材出处" wide>
          <input {...text('credit')} />
        </AdmField>
        <DialogFooter error={tooLong || error} busy={busy} submitLabel={'保存'} onClose={onClose} />
      </form>
    </AdminDialog>
  );
}
