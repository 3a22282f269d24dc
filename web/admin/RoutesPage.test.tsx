import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../core/api';
import RoutesPage from './RoutesPage';
import { point, route } from './routes/testRoutes';

const api = vi.hoisted(() => ({ list: vi.fn(), import: vi.fn(), update: vi.fn(), remove: vi.fn(), get: vi.fn() }));
vi.mock('../core/api', async (original) => ({
  ...(await original<typeof import('../core/api')>()),
  routeApi: api,
}));

const settle = () => act(async () => {});
const toasts = () => document.getElementById('dash-toast-host')?.textContent ?? '';
const item = (name: string) => screen.getByTitle(name).closest('li')!;
const frame = () => document.querySelector('iframe');

const walk = route('湖边步道', {
  created_at: '2025-03-10T08:00:00Z',
  keypoints: { start: point(1, 2, 'A'), end: point(3, 4, 'B'), vias: [point(5, 6, 'V1'), point(7, 8, 'V2')] },
});
const drive = route('机场', { mode: 'drive', created_at: '2025-03-11T08:00:00Z', keypoints: walk.keypoints });

beforeEach(() => {
  vi.resetAllMocks();
  document.getElementById('dash-toast-host')?.remove();
  api.list.mockResolvedValue({ items: [walk, drive] });
});

describe('RoutesPage', () => {
  it('lists newest first and previews the clicked route, with the via note only off drive mode', async () => {
    render(<RoutesPage />);
    await settle();
    expect(Array.from(document.querySelectorAll('.route-item__name')).map((name) => name.textContent)).toEqual(['机场', '湖边步道']);
    expect(screen.getByText('点路线查看预览，或点「地图」查看完整轨迹')).toBeInTheDocument();

    fireEvent.click(within(item('湖边步道')).getByTitle('湖边步道'));
    expect(frame()?.title).toBe('路线预览：湖边步道');
    expect(screen.getByText(/高德路线预览的途经点仅驾车模式生效，步行模式下/)).toBeInTheDocument();

    fireEvent.click(within(item('机场')).getByTitle('机场'));
    expect(frame()?.title).toBe('路线预览：机场');
    expect(screen.queryByText(/途经点仅驾车模式生效/)).toBeNull();
  });

  it('imports a link: toast with the track points, the new route previewed, the list reloaded', async () => {
    const imported = route('新路线', { created_at: '2025-03-12T08:00:00Z', polyline: [[1, 2], [3, 4], [5, 6]] });
    api.import.mockResolvedValue(imported);
    render(<RoutesPage />);
    await settle();
    api.list.mockResolvedValue({ items: [walk, drive, imported] });
    fireEvent.click(screen.getByRole('button', { name: '＋导入' }));
    const form = screen.getByRole('dialog', { name: '导入路线' });
    expect(within(form).getByRole('button', { name: '导入' })).toBeDisabled();
    fireEvent.change(within(form).getByLabelText('分享链接'), { target: { value: '  https://surl.amap.com/x  ' } });
    fireEvent.click(within(form).getByRole('button', { name: '导入' }));
    await settle();
    expect(api.import).toHaveBeenCalledWith({ share_url: 'https://surl.amap.com/x', name: null, description: null });
    expect(toasts()).toContain('已导入「新路线」（3 个轨迹点）');
    expect(screen.queryByRole('dialog', { name: '导入路线' })).toBeNull();
    expect(screen.getAllByRole('listitem')[0]).toHaveTextContent('新路线');
    expect(frame()?.title).toBe('路线预览：新路线');
  });

  it('keeps the import form open with the service text on a refusal', async () => {
    api.import.mockRejectedValue(new ApiError('无法解析该分享链接', 422));
    render(<RoutesPage />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: '＋导入' }));
    const form = screen.getByRole('dialog', { name: '导入路线' });
    fireEvent.change(within(form).getByLabelText('分享链接'), { target: { value: 'https://example.com/a' } });
    fireEvent.click(within(form).getByRole('button', { name: '导入' }));
    await settle();
    expect(within(form).getByText('无法解析该分享链接')).toBeInTheDocument();
  });

  it('leaves the stage alone when a reload fails, and shows the error in the list', async () => {
    render(<RoutesPage />);
    await settle();
    fireEvent.click(within(item('湖边步道')).getByTitle('湖边步道'));
    api.update.mockResolvedValue(walk);
    api.list.mockRejectedValue(new ApiError('网络异常', 0));
    fireEvent.click(within(item('湖边步道')).getByRole('button', { name: '编辑' }));
    fireEvent.click(within(screen.getByRole('dialog', { name: '编辑路线' })).getByRole('button', { name: '保存' }));
    await settle();
    expect(toasts()).toContain('已保存「湖边步道」');
    expect(screen.getByText('网络异常')).toBeInTheDocument();
    expect(frame()?.title).toBe('路线预览：湖边步道');
  });

  it('shows only the newest of overlapping loads', async () => {
    let answerFirst!: (value: unknown) => void;
    api.list.mockReturnValueOnce(new Promise((resolve) => (answerFirst = resolve)));
    api.list.mockRejectedValueOnce(new ApiError('加载出错', 500));
    render(<RoutesPage />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: '＋导入' }));
    api.import.mockResolvedValue(route('n'));
    fireEvent.change(screen.getByLabelText('分享链接'), { target: { value: 'https://surl.amap.com/n' } });
    fireEvent.click(screen.getByRole('button', { name: '导入' }));
    await settle();
    answerFirst({ items: [walk] });
    await settle();
    expect(screen.getByText('加载出错')).toBeInTheDocument();
    expect(screen.queryByTitle('湖边步道')).toBeNull();
  });

  it('refuses a blank name in the edit form', async () => {
    render(<RoutesPage />);
    await settle();
    fireEvent.click(within(item('机场')).getByRole('button', { name: '编辑' }));
    const form = screen.getByRole('dialog', { name: '编辑路线' });
    fireEvent.change(within(form).getByLabelText('名称'), { target: { value: '   ' } });
    fireEvent.click(within(form).getByRole('button', { name: '保存' }));
    expect(within(form).getByText('名称不能为空')).toBeInTheDocument();
    expect(api.update).not.toHaveBeenCalled();
  });

  it('keeps the delete confirmation open when deleting fails', async () => {
    api.remove.mockRejectedValue(new ApiError('路线不存在', 404));
    render(<RoutesPage />);
    await settle();
    fireEvent.click(within(item('机场')).getByRole('button', { name: '删除' }));
    const dialog = screen.getByRole('dialog', { name: '删除路线' });
    expect(dialog).toHaveTextContent('删除「机场」？轨迹数据将一并删除，可重新导入恢复。');
    fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await settle();
    expect(toasts()).toContain('路线不存在');
    expect(screen.getByRole('dialog', { name: '删除路线' })).toBeInTheDocument();
  });

  it('counts ticked routes on the merge button', async () => {
    render(<RoutesPage />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: '合并展示' }));
    fireEvent.click(screen.getByLabelText('勾选 机场'));
    fireEvent.click(within(item('湖边步道')).getByTitle('湖边步道'));
    expect(screen.getByRole('button', { name: '合并展示（2）' })).toBeInTheDocument();
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent('地图未配置');
    expect(within(item('机场')).getByText('✗ 加载失败')).toBeInTheDocument();
  });
});
