import { useState } from 'react';
import { routeApi } from '../../core/api';
import { Field, FormSheet, TextField } from '../../core/ui';
import { tableLimits, textLimitProblem } from '../../core/utils';
import { AMAP_SHARE_HOST, ROUTE_LIMITS, type Route } from './routeRecords';

interface ImportRouteModalProps {
  open: boolean;
  onClose: () => void;
  onImported: (route: Route) => void;
}

const EMPTY = { link: '', name: '', description: '' };

/** Imports a route from a share link; the entries stay when the form is closed without importing. */
export function ImportRouteModal({ open, onClose, onImported }: ImportRouteModalProps) {
  const [entries, setEntries] = useState(EMPTY);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const set = (key: keyof typeof EMPTY) => (value: string) => setEntries((e) => ({ ...e, [key]: value }));
  // Said as soon as a text grows too long (a paste included); nothing is sent until it fits.
  const limits = tableLimits(ROUTE_LIMITS, entries);
  const [nameLimit, descriptionLimit] = limits;
  const tooLong = textLimitProblem(limits);

  const submit = async () => {
    if (!entries.link.trim() || tooLong) return;
    setBusy(true);
    setError(null);
    try {
      const route = await routeApi.import<Route>({
        share_url: entries.link.trim(),
        name: entries.name.trim() || null,
        description: entries.description.trim() || null,
      });
      setEntries(EMPTY);
      onImported(route);
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : '导入失败，请稍后重试');
    } finally {
      setBusy(false);
    }
  };

  return (
    <FormSheet
      open={open}
      title="导入路线"
      hint="粘贴高德 App「路线规划 → 分享」生成的链接，服务端自动还原完整轨迹"
      submitLabel="导入"
      submitDisabled={!entries.link.trim()}
      busy={busy}
      error={tooLong || error}
      onClose={onClose}
      onSubmit={() => void submit()}
    >
      <Field label="分享链接" stack>
        <input
          className="field"
          type="url"
          aria-label="分享链接"
          placeholder={`https://${AMAP_SHARE_HOST}/…`}
          value={entries.link}
          onChange={(event) => set('link')(event.target.value)}
        />
      </Field>
      <TextField limit={nameLimit} placeholder="留空则自动取「起点名 → 终点名」" stack onChange={set('name')} />
      <TextField limit={descriptionLimit} placeholder="什么时候走、有什么记号…" stack onChange={set('description')} />
    </FormSheet>
  );
}
