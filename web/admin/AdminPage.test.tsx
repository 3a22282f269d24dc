import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type AmbientSound, ApiError, type HabitTemplate } from '../core/api';
import AdminPage from './AdminPage';
import { deferred } from '../core/testing';

const api = vi.hoisted(() => ({
  templates: vi.fn(),
  templateCategories: vi.fn(),
  createTemplate: vi.fn(),
  updateTemplate: vi.fn(),
  deleteTemplate: vi.fn(),
  sounds: vi.fn(),
  createSound: vi.fn(),
  updateSound: vi.fn(),
  replaceSoundFile: vi.fn(),
  deleteSound: vi.fn(),
  appUpdates: vi.fn(),
  createAppUpdate: vi.fn(),
}));

vi.mock('../core/api', async (original) => ({
  ...(await original<typeof import('../core/api')>()),
  adminApi: api,
}));

const reading: HabitTemplate = {
  id: 't1',
  name: '晨读',
  category: '阅读',
  icon: '📚',
  frequency_type: 'weekly',
  target_count: 20,
  unit: '分钟',
  description: '每天读书',
  sort_order: 10,
  days_of_week: [1, 3],
  interval_days: null,
  is_preset: true,
};
const sound = (id: string, label: string): AmbientSound => ({
  id, slug: id, label, icon: '🌧', hint: null, sort_order: 10, enabled: true, credit: null, filename: `${id}.mp3`, url: `/media/sounds/${id}.mp3`,
});

const settle = () => act(async () => {});

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname + location.search}</output>;
}

async function open(url = '/admin') {
  render(
    <MemoryRouter initialEntries={[url]}>
      <AdminPage />
      <Where />
    </MemoryRouter>,
  );
  await settle();
}

const tab = (name: string) => screen.getByRole('tab', { name });
const toasts = () => document.getElementById('dash-toast-host')?.textContent ?? '';

beforeEach(() => {
  vi.resetAllMocks();
  document.getElementById('dash-toast-host')?.remove();
  api.templates.mockResolvedValue([reading, { ...reading, id: 't2', name: '跑步', is_preset: false }]);
  api.templateCategories.mockResolvedValue(['阅读', '运动']);
  api.sounds.mockResolvedValue([sound('rain', '雨声'), sound('wave', '海浪')]);
  api.appUpdates.mockResolvedValue([]);
});

describe('AdminPage tabs', () => {
  it.each([
    ['/admin', '习惯模板'],
    ['/admin?tab=bogus', '习惯模板'],
    ['/admin?tab=sounds', '专注背景音'],
    ['/admin?tab=updates', '应用更新'],
  ])('%s opens %s', async (url, label) => {
    await open(url);
    expect(tab(label)).toHaveClass('active');
    expect(screen.getAllByRole('tab').filter((t) => t.classList.contains('active'))).toHaveLength(1);
  });

  it('writes the tab into the search and keeps the other parameters', async () => {
    await open('/admin?from=menu&tab=templates');
    fireEvent.click(tab('应用更新'));
    expect(screen.getByTestId('where').textContent).toBe('/admin?from=menu&tab=updates');
  });

  it('loads all three tabs at once', async () => {
    await open();
    expect(api.templates).toHaveBeenCalledTimes(1);
    expect(api.sounds).toHaveBeenCalledTimes(1);
    expect(api.appUpdates).toHaveBeenCalledTimes(1);
  });
});

describe('templates tab', () => {
  it('lists by sending the full body with is_preset flipped, one listing change at a time', async () => {
    const answer = deferred<void>();
    api.updateTemplate.mockReturnValue(answer.promise);
    await open();
    const row = screen.getByText('晨读').closest('tr')!;
    fireEvent.click(within(row).getByRole('button', { name: '下架' }));
    fireEvent.click(within(screen.getByText('跑步').closest('tr')!).getByRole('button', { name: '上架' }));
    expect(api.updateTemplate).toHaveBeenCalledTimes(1);
    const { id: _id, ...body } = reading;
    expect(api.updateTemplate).toHaveBeenCalledWith('t1', { ...body, is_preset: false });
    expect(within(row).getByRole('button', { name: '删除' })).toBeDisabled();
    answer.resolve();
    await settle();
    expect(toasts()).toContain('已下架（用户端不可见）');
    expect(api.templates).toHaveBeenCalledTimes(2);
  });

  it('keeps the form open with the service text when saving fails', async () => {
    api.updateTemplate.mockRejectedValue(new ApiError('名称已存在', 422));
    await open();
    fireEvent.click(within(screen.getByText('晨读').closest('tr')!).getByRole('button', { name: '编辑' }));
    const dialog = screen.getByRole('dialog', { name: '编辑模板' });
    fireEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    await settle();
    expect(within(dialog).getByText('名称已存在')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: '保存' })).toBeEnabled();
  });

  it('refuses a weekly template without a day in the form', async () => {
    await open();
    fireEvent.click(within(screen.getByText('晨读').closest('tr')!).getByRole('button', { name: '编辑' }));
    const dialog = screen.getByRole('dialog', { name: '编辑模板' });
    fireEvent.click(within(dialog).getByLabelText('周一'));
    fireEvent.click(within(dialog).getByLabelText('周三'));
    fireEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    await settle();
    expect(within(dialog).getByText('每周频率至少勾选一天')).toBeInTheDocument();
    expect(api.updateTemplate).not.toHaveBeenCalled();
  });

  it('shows a load failure with its text and retries', async () => {
    api.templates.mockRejectedValueOnce(new ApiError('无权访问', 403));
    await open();
    expect(screen.getByText('无权访问')).toBeInTheDocument();
    fireEvent.click(screen.getAllByRole('button', { name: '重试' })[0]);
    await settle();
    expect(screen.getByText('晨读')).toBeInTheDocument();
  });
});

describe('sounds tab', () => {
  const chooseFile = (input: HTMLInputElement, file: File) => {
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    fireEvent.change(input);
  };

  it('opens the replacement confirmation for the same file chosen twice; cancelling drops it', async () => {
    await open('/admin?tab=sounds');
    const input = screen.getByLabelText('替换音频文件') as HTMLInputElement;
    const file = new File(['ID3'], 'storm.mp3', { type: 'audio/mpeg' });
    for (let round = 0; round < 2; round += 1) {
      fireEvent.click(within(screen.getByText('rain').closest('tr')!).getByRole('button', { name: '替换音频' }));
      chooseFile(input, file);
      const dialog = screen.getByRole('dialog', { name: '替换音频' });
      expect(dialog).toHaveTextContent('用「storm.mp3」替换「雨声」的音频？');
      fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
      expect(screen.queryByRole('dialog', { name: '替换音频' })).toBeNull();
    }
    expect(api.replaceSoundFile).not.toHaveBeenCalled();
  });

  it('ignores a second enable click while one runs', async () => {
    const answer = deferred<void>();
    api.updateSound.mockReturnValue(answer.promise);
    await open('/admin?tab=sounds');
    fireEvent.click(within(screen.getByText('rain').closest('tr')!).getByRole('button', { name: '停用' }));
    fireEvent.click(within(screen.getByText('wave').closest('tr')!).getByRole('button', { name: '停用' }));
    expect(api.updateSound).toHaveBeenCalledTimes(1);
    expect(api.updateSound).toHaveBeenCalledWith('rain', { enabled: false });
    answer.resolve();
    await settle();
    expect(toasts()).toContain('已停用（用户端清单隐藏）');
  });
});

describe('updates tab', () => {
  it.each(['v1.2.3', '1.2'])('refuses %s with the three-part toast and sends nothing', async (version) => {
    await open('/admin?tab=updates');
    fireEvent.change(screen.getByLabelText('版本号'), { target: { value: version } });
    fireEvent.click(screen.getByRole('button', { name: '发布' }));
    await settle();
    expect(toasts()).toContain('版本号须为三段数字（如 0.1.2）');
    expect(api.createAppUpdate).not.toHaveBeenCalled();
  });

  it('publishes the trimmed version, empties the fields and reloads; blanks keep the button disabled', async () => {
    api.createAppUpdate.mockResolvedValue({});
    await open('/admin?tab=updates');
    const button = screen.getByRole('button', { name: '发布' });
    fireEvent.change(screen.getByLabelText('版本号'), { target: { value: '   ' } });
    expect(button).toBeDisabled();
    fireEvent.change(screen.getByLabelText('版本号'), { target: { value: ' 1.2.3 ' } });
    fireEvent.click(button);
    await settle();
    expect(api.createAppUpdate).toHaveBeenCalledWith({ version: '1.2.3', notes: '' });
    expect(toasts()).toContain('已发布 v1.2.3');
    expect(screen.getByLabelText('版本号')).toHaveValue('');
    expect(api.appUpdates).toHaveBeenCalledTimes(2);
  });

  it('shows the history with UTC minutes and a dash for missing notes', async () => {
    api.appUpdates.mockResolvedValue([{ id: '1', version: '0.2.0', notes: '', created_at: '2025-03-12T08:30:00.000Z' }]);
    await open('/admin?tab=updates');
    const row = screen.getByText('v0.2.0').closest('tr')!;
    expect(row).toHaveTextContent('—');
    expect(row).toHaveTextContent('2025-03-12 08:30');
  });
});
