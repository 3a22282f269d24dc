import { useState } from 'react';
import { routeApi } from '../../core/api';
import { Field, FormSheet } from '../../core/ui';
import { overLimitMark, tableLimits, textLimitProblem } from '../../core/utils';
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
  const entry = (key: keyof typeof EMPTY) => ({
    value: entries[key],
    onChange: (event: { target: { value: string } }) => setEntries((e) => ({ ...e, [key]: event.target.value })),
    ...overLimitMark(ROUTE_LIMITS, key, entries[key]),
  });
  // Said as soon as a text grows too long (a paste included); nothing is sent until it fits.
  const tooLong = textLimitProblem(tableLimits(ROUTE_LIMITS, entries));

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
        <input className="field" type="url" aria-label="分享链接" placeholder={`https://${AMAP_SHARE_HOST}/…`} {...entry('link')} />
      </Field>
      <Field label="名称" stack>
        <input
          className="field"
          aria-label="名称"
          placeholder="留空则自动取「起点名 → 终点名」"
          {...entry('name')}
        />
      </Field>
      <Field label="描述" stack>
        <input className="field" aria-label="描述" placeholder="什么时候走、有什么记号…" {...entry('description')} />
      </Field>
    </FormSheet>
  );
}
