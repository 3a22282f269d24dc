import { useState } from 'react';
import { routeApi } from '../../core/api';
import { Field, FormSheet, SelectPicker, TextField } from '../../core/ui';
import { tableLimits, textLimitProblem } from '../../core/utils';
import { ROUTE_LIMITS, ROUTE_MODE_LABELS, type Route, type RouteMode, type RouteUpdateBody } from './routeRecords';

interface EditRouteModalProps {
  route: Route;
  onClose: () => void;
  onSaved: (route: Route) => void;
}

const MODE_OPTIONS = (Object.keys(ROUTE_MODE_LABELS) as RouteMode[]).map((mode) => ({ value: mode, label: ROUTE_MODE_LABELS[mode] }));

/** Name, description and travel mode of a route. */
export function EditRouteModal({ route, onClose, onSaved }: EditRouteModalProps) {
  const [name, setName] = useState(route.name);
  const [description, setDescription] = useState(route.description ?? '');
  const [mode, setMode] = useState<RouteMode>(route.mode);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // Said as soon as a text grows too long (a paste included); nothing is sent until it fits.
  const limits = tableLimits(ROUTE_LIMITS, { name, description });
  const [nameLimit, descriptionLimit] = limits;
  const tooLong = textLimitProblem(limits);

  const submit = async () => {
    if (tooLong) return;
    if (!name.trim()) {
      setError('名称不能为空');
      return;
    }
    const body: RouteUpdateBody = { name: name.trim(), description: description.trim() || null, mode };
    setBusy(true);
    setError(null);
    try {
      onSaved(await routeApi.update<Route>(route.id, body));
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : '保存失败，请稍后重试');
      setBusy(false);
    }
  };

  return (
    <FormSheet open title="编辑路线" submitLabel="保存" busy={busy} error={tooLong || error} onClose={onClose} onSubmit={() => void submit()}>
      <TextField limit={nameLimit} stack onChange={setName} />
      <TextField limit={descriptionLimit} stack onChange={setDescription} />
      <Field label="出行方式" stack>
        <SelectPicker value={mode} options={MODE_OPTIONS} onChange={(value) => setMode(value as RouteMode)} ariaLabel="出行方式" />
      </Field>
    </FormSheet>
  );
}
