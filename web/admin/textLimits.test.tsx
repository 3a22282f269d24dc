import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { adminApi, type AmbientSound, routeApi } from '../core/api';
import { AppUpdatesAdmin } from './AppUpdatesAdmin';
import { SoundEditModal } from './SoundEditModal';
import { SoundsAdmin } from './SoundsAdmin';
import { TemplateFormModal } from './TemplateFormModal';
import { EditRouteModal } from './routes/EditRouteModal';
import { ImportRouteModal } from './routes/ImportRouteModal';
import { route } from './routes/testRoutes';

/*
 * The console's and the routes page's texts are counted as the service counts
 * them (code points of the trimmed text): a paste over a limit stays whole, the
 * form says how many characters to remove and sends nothing until it fits.
 */

const SOUND: AmbientSound = {
  id: 's1', slug: 'rain', label: '雨声', icon: '🌧', hint: null, sort_order: 10, enabled: true, credit: null, filename: 'rain.mp3', url: '/media/sounds/rain.mp3',
};

const change = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const settle = () => act(async () => {});

interface Case {
  form: string;
  /** The field's accessible name, its name in the message and its limit. */
  field: string;
  label: string;
  max: number;
  submit: string;
  /** Renders the form with what else it needs filled; answers the spy that sees what is sent. */
  open: () => ReturnType<typeof vi.fn> | Promise<ReturnType<typeof vi.fn>>;
}

const templateForm = () => {
  const sent = vi.spyOn(adminApi, 'createTemplate').mockResolvedValue({}) as never;
  render(<TemplateFormModal template={null} categories={[]} onClose={() => {}} onSaved={() => {}} />);
  change('名称 *', '晨读');
  change('分类 *（可选已有或输入新分类）', '阅读');
  return sent;
};

const soundEdit = () => {
  const sent = vi.spyOn(adminApi, 'updateSound').mockResolvedValue({}) as never;
  render(<SoundEditModal sound={SOUND} onClose={() => {}} onSaved={() => {}} />);
  return sent;
};

const soundUpload = async () => {
  vi.spyOn(adminApi, 'sounds').mockResolvedValue([]);
  const sent = vi.spyOn(adminApi, 'createSound').mockResolvedValue({}) as never;
  render(<SoundsAdmin />);
  const file = screen.getByLabelText(/^音频文件/);
  await userEvent.upload(file, new File(['ID3'], 'rain.mp3', { type: 'audio/mpeg' }));
  // jsdom's own form check never sees a chosen file as present; the browser's is not what this tests.
  file.removeAttribute('required');
  change('slug（音源 id，创建后不可改）', 'rain');
  change('展示名', '雨声');
  return sent;
};

const publishing = () => {
  vi.spyOn(adminApi, 'appUpdates').mockResolvedValue([]);
  const sent = vi.spyOn(adminApi, 'createAppUpdate').mockResolvedValue({}) as never;
  render(<AppUpdatesAdmin />);
  change('版本号', '1.2.3');
  return sent;
};

const routeEdit = () => {
  const sent = vi.spyOn(routeApi, 'update').mockResolvedValue(route('晨跑线')) as never;
  render(<EditRouteModal route={route('晨跑线')} onClose={() => {}} onSaved={() => {}} />);
  return sent;
};

const routeImport = () => {
  const sent = vi.spyOn(routeApi, 'import').mockResolvedValue(route('新路线')) as never;
  render(<ImportRouteModal open onClose={() => {}} onImported={() => {}} />);
  change('分享链接', 'https://surl.amap.com/x');
  return sent;
};

const CASES: Case[] = [
  { form: 'template', field: '名称 *', label: '名称', max: 50, submit: '创建', open: templateForm },
  { form: 'template', field: '图标（emoji）*', label: '图标', max: 20, submit: '创建', open: templateForm },
  { form: 'template', field: '分类 *（可选已有或输入新分类）', label: '分类', max: 30, submit: '创建', open: templateForm },
  { form: 'template', field: '单位（如 分钟 / 次 / 页）', label: '单位', max: 20, submit: '创建', open: templateForm },
  { form: 'template', field: '描述', label: '描述', max: 255, submit: '创建', open: templateForm },
  { form: 'sound upload', field: '展示名', label: '展示名', max: 30, submit: '上传', open: soundUpload },
  { form: 'sound upload', field: '图标（单个 emoji）', label: '图标', max: 10, submit: '上传', open: soundUpload },
  { form: 'sound upload', field: '一句话描述', label: '一句话描述', max: 100, submit: '上传', open: soundUpload },
  { form: 'sound upload', field: '素材出处', label: '素材出处', max: 255, submit: '上传', open: soundUpload },
  { form: 'sound edit', field: '展示名 *', label: '展示名', max: 30, submit: '保存', open: soundEdit },
  { form: 'sound edit', field: '图标（单个 emoji）', label: '图标', max: 10, submit: '保存', open: soundEdit },
  { form: 'sound edit', field: '一句话描述', label: '一句话描述', max: 100, submit: '保存', open: soundEdit },
  { form: 'sound edit', field: '素材出处', label: '素材出处', max: 255, submit: '保存', open: soundEdit },
  { form: 'version', field: '更新说明', label: '更新说明', max: 2000, submit: '发布', open: publishing },
  { form: 'route edit', field: '名称', label: '名称', max: 50, submit: '保存', open: routeEdit },
  { form: 'route edit', field: '描述', label: '描述', max: 255, submit: '保存', open: routeEdit },
  { form: 'route import', field: '名称', label: '名称', max: 50, submit: '导入', open: routeImport },
  { form: 'route import', field: '描述', label: '描述', max: 255, submit: '导入', open: routeImport },
];

beforeEach(() => document.getElementById('dash-toast-host')?.remove());
afterEach(() => vi.restoreAllMocks());

describe('a text over its limit is kept whole and refused until it fits', () => {
  it.each(CASES)('$form: $label', async ({ field, label, max, submit, open }) => {
    const sent = await open();
    await settle();
    const over = '跑'.repeat(max + 5);
    change(field, over);
    expect(screen.getByLabelText(field)).toHaveValue(over);
    expect(screen.getByLabelText(field)).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByText(`${label}最多 ${max} 个字，现在 ${max + 5} 个字，请删掉 5 个字`)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: submit }));
    await settle();
    expect(sent).not.toHaveBeenCalled();

    // At the limit in emoji (two UTF-16 units each), with blanks the service does not count, it goes out whole.
    const whole = '🏃'.repeat(max);
    change(field, `  ${whole}  `);
    expect(screen.queryByText(/请删掉/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: submit }));
    await settle();
    expect(sent).toHaveBeenCalledTimes(1);
    expect(JSON.stringify([...sent.mock.calls[0]].map((arg) => (arg instanceof FormData ? Object.fromEntries(arg) : arg)))).toContain(whole);
  });
});
