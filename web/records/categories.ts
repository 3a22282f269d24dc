import { optionalText } from './forms';
import type { Category, CategoryBody } from '../core/api';

export const CATEGORY_COLORS = ['#C0563E', '#D98E32', '#8C9A5B', '#3E7C8B', '#6B5BA8', '#B0637E', '#7A6A5A', '#2C5C4F'];
export const CATEGORY_ICONS = ['🏷️', '🌿', '💪', '📚', '💼', '👪', '🏠', '💰', '🎨', '🩺', '✈️', '🎵'];
export const DEFAULT_CATEGORY_ICON = '🏷️';
export const DEFAULT_CATEGORY_COLOR = '#6E7B74';

export interface CategoryForm {
  name: string;
  note: string;
  /** Empty = the default colour. */
  color: string;
  icon: string;
}

export function memberCountText(count: unknown): string {
  const k = typeof count === 'number' && Number.isFinite(count) ? count : 0;
  return k <= 0 ? '还没有内容' : `${k} 项内容`;
}

export function categoryFormFromCategory(category: Category | null): CategoryForm {
  return {
    name: category?.name ?? '',
    note: category?.note ?? '',
    color: category?.color ?? '',
    icon: category?.icon || DEFAULT_CATEGORY_ICON,
  };
}

export function categoryDeleteText(name: string, members: number): string {
  const which = name ? `「${name}」` : '该分类';
  const base = `仅移除${which}，不会影响你的习惯、计划、笔记等内容`;
  return members <= 0 ? `${base}。` : `${base}；其中 ${members} 项内容会解除关联。`;
}

export function categoryFormError(form: CategoryForm): string | null {
  return form.name.trim() === '' ? '给分类起个名字吧' : null;
}

export function categoryBody(form: CategoryForm): CategoryBody {
  return { name: form.name.trim(), color: form.color || null, icon: form.icon || null, note: optionalText(form.note) };
}
