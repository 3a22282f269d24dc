import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { noteApi, planApi } from '../core/api';
import { CheckInSheet } from './notes/CheckInSheet';
import { NoteEditor } from './notes/NoteEditor';
import { PlanCompleteSheet } from './plans/PlanCompleteSheet';
import { PlanFormModal } from './plans/PlanFormModal';
import { makePlan } from '../testing/plans';
import { makeItem } from '../testing/day';

/*
 * A paste over a field's limit stays whole: the form says at once how many
 * characters to remove, counted as the service counts them (code points of the
 * trimmed text, so an emoji is one), and sends nothing until the text fits.
 */

const TODAY = '2024-03-13';
/** Code points of every kind the service counts one each: emoji, Hebrew, markup. */
const pasteOf = (n: number) => Array.from('😀ש<script>'.repeat(n)).slice(0, n).join('');

interface Case {
  name: string;
  field: string;
  max: number;
  message: (count: number) => string;
  submit: string;
  /** Renders the form; answers the spy that sees what is sent. */
  open: () => { sent: ReturnType<typeof vi.fn> };
  /** Fills what else the form needs before it can be sent. */
  fill?: () => void;
}

const CASES: Case[] = [
  {
    name: 'check-in summary',
    field: '写一句总结（选填）',
    max: 200,
    message: (n) => `总结最多 200 个字，现在 ${n} 个字，请删掉 ${n - 200} 个字`,
    submit: '打卡',
    open: () => {
      const sent = vi.fn();
      render(<CheckInSheet open item={makeItem(1)} busy={false} onClose={() => {}} onSubmit={sent} />);
      return { sent };
    },
  },
  {
    name: 'plan content',
    field: '内容',
    max: 100,
    message: (n) => `内容最多 100 个字，现在 ${n} 个字，请删掉 ${n - 100} 个字`,
    submit: '创建',
    open: () => {
      const sent = vi.spyOn(planApi, 'create').mockResolvedValue(makePlan({ id: 9 })) as never;
      render(<PlanFormModal open original={null} today={TODAY} onClose={() => {}} onCreated={() => {}} onUpdated={() => {}} />);
      return { sent };
    },
  },
  {
    name: 'note title',
    field: '标题',
    max: 100,
    message: (n) => `标题最多 100 个字，现在 ${n} 个字，请删掉 ${n - 100} 个字`,
    submit: '记下',
    open: () => {
      const sent = vi.spyOn(noteApi, 'create').mockResolvedValue({ id: 1 }) as never;
      render(<NoteEditor target={{ kind: 'new' }} today={TODAY} onClose={() => {}} onSaved={() => {}} />);
      return { sent };
    },
    fill: () => fireEvent.change(screen.getByLabelText('正文'), { target: { value: '今天' } }),
  },
  {
    name: 'plan completion summary',
    field: '写一句总结（选填）',
    max: 500,
    message: (n) => `总结最多 500 个字，现在 ${n} 个字，请删掉 ${n - 500} 个字`,
    submit: '完成',
    open: () => {
      const sent = vi.fn();
      const handlers = { onClose: () => {}, onUndo: () => {}, onStart: () => {}, onSaveProgress: () => {}, onStop: () => {} };
      render(<PlanCompleteSheet open plan={makePlan({ id: 3 })} busy={false} canStart onSubmit={sent} {...handlers} />);
      return { sent };
    },
  },
];

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('a paste over the limit is kept whole and refused until it fits', () => {
  it.each(CASES)('$name', async ({ field, max, message, submit, open, fill }) => {
    const { sent } = open();
    fill?.();
    const pasted = pasteOf(10_000);
    fireEvent.change(screen.getByLabelText(field), { target: { value: pasted } });
    expect(screen.getByLabelText(field)).toHaveValue(pasted);
    expect(screen.getByLabelText(field)).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByText(message(10_000))).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: submit }));
    expect(sent).not.toHaveBeenCalled();

    // At the limit, with blanks around it that the service does not count, it goes out.
    fireEvent.change(screen.getByLabelText(field), { target: { value: `  ${pasteOf(max)}  ` } });
    expect(screen.queryByText(/请删掉/)).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: submit }));
    expect(sent).toHaveBeenCalledTimes(1);
  });
});
