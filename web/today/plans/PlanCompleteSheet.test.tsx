import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Plan, planApi } from '../../core/api';
import { loadDraft } from './drafts';
import { PlanCompleteSheet } from './PlanCompleteSheet';
import { makePlan } from '../../testing/plans';
import { usePlanCompletion } from './usePlanCompletion';

/** A host with one plan: its row copy shows what the handlers put. */
function Host({ initial, onPut }: { initial: Plan; onPut: (plan: Plan) => void }) {
  const [plan, setPlan] = useState(initial);
  const completion = usePlanCompletion((copy) => {
    onPut(copy);
    setPlan(copy);
  });
  return (
    <>
      <button type="button" onClick={() => completion.pick(plan)}>
        {`open ${plan.done ? 'done' : 'open'}`}
      </button>
      <PlanCompleteSheet
        open={completion.plan !== null}
        plan={completion.plan}
        busy={completion.busy}
        canStart
        onClose={completion.close}
        {...completion.handlers}
      />
    </>
  );
}

const setup = async (initial: Plan) => {
  const puts: Plan[] = [];
  render(<Host initial={initial} onPut={(plan) => puts.push(plan)} />);
  await userEvent.click(screen.getByRole('button', { name: /^open/ }));
  return puts;
};

describe('plan completion', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.restoreAllMocks());

  it('completes with mood and summary: optimistic copy, then the answer, draft cleared', async () => {
    const answer = makePlan({ done: true, mood: 5, summary: '顺利' });
    const update = vi.spyOn(planApi, 'update').mockResolvedValue(answer);
    const puts = await setup(makePlan());
    expect(screen.getByRole('button', { name: /平静/ })).toHaveAttribute('aria-pressed', 'true');
    await userEvent.click(screen.getByRole('button', { name: /超棒/ }));
    await userEvent.type(screen.getByLabelText('写一句总结（选填）'), '  顺利 ');
    await userEvent.click(screen.getByRole('button', { name: '完成' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(update).toHaveBeenCalledWith(1, { done: true, mood: 5, summary: '顺利' });
    expect(puts.map((p) => p.done)).toEqual([true, true]);
    expect(puts[1]).toBe(answer);
    expect(loadDraft('plan:1', { mood: null, summary: null })).toEqual({ mood: null, summary: '' });
  });

  it('rolls back a failed completion and keeps the draft for the next opening', async () => {
    vi.spyOn(planApi, 'update').mockRejectedValue(new Error('网络异常'));
    const original = makePlan();
    const puts = await setup(original);
    await userEvent.click(screen.getByRole('button', { name: /吃力/ }));
    await userEvent.type(screen.getByLabelText('写一句总结（选填）'), '卡住了');
    await userEvent.click(screen.getByRole('button', { name: '完成' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(puts.at(-1)).toBe(original);
    await userEvent.click(screen.getByRole('button', { name: 'open open' }));
    expect(screen.getByRole('button', { name: /吃力/ })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByLabelText('写一句总结（选填）')).toHaveValue('卡住了');
  });

  it('sends a blank summary as null', async () => {
    const update = vi.spyOn(planApi, 'update').mockResolvedValue(makePlan({ done: true }));
    await setup(makePlan());
    await userEvent.type(screen.getByLabelText('写一句总结（选填）'), '    ');
    await userEvent.click(screen.getByRole('button', { name: '完成' }));
    await waitFor(() => expect(update).toHaveBeenCalled());
    expect(update.mock.calls[0][1]).toMatchObject({ summary: null });
  });

  it('starts a plan and keeps the sheet open on the answer', async () => {
    vi.spyOn(planApi, 'update').mockResolvedValue(makePlan({ in_progress: true }));
    await setup(makePlan());
    await userEvent.click(screen.getByRole('button', { name: '在做了' }));
    await waitFor(() => expect(screen.getByRole('button', { name: '结束进行中' })).toBeInTheDocument());
    expect(screen.getByText('当前进展')).toBeInTheDocument();
    expect(planApi.update).toHaveBeenCalledWith(1, { started: true });
  });

  it('undoes a completion after the confirmation, keeping mood and summary', async () => {
    const done = makePlan({ done: true, mood: 4, summary: '好' });
    const update = vi.spyOn(planApi, 'update').mockResolvedValue({ ...done, done: false });
    await setup(done);
    expect(screen.getByRole('button', { name: '保存' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '取消完成' }));
    await userEvent.click(screen.getByRole('button', { name: '仍要取消' }));
    await waitFor(() => expect(update).toHaveBeenCalledWith(1, { done: false }));
  });
});
