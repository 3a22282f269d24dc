import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChipChoice, ColorChips } from './ChipChoice';
import { Field } from './Field';
import { ConfirmModal } from './ConfirmModal';
import { FormSheet } from './FormSheet';
import { PHONE_QUERY } from './mediaQueries';
import { SelectPicker } from './SelectPicker';
import { filterOptions, moveActive, placePicker, type SelectOption } from './selectPickerModel';

const options = (labels: string[]): SelectOption[] => labels.map((label, i) => ({ value: `v${i}`, label }));
const CHINESE = options(['晨跑', '阅读', '冥想', '写作', '喝水', '早睡', '拉伸']);

describe('select picker model', () => {
  it.each([
    ['empty search lists all', '', 7],
    ['trimmed, case-insensitive', '  AB ', 2],
    ['latin letters over Chinese labels', 'zz', 0],
  ])('%s', (_name, search, count) => {
    const list = options(['晨跑', 'abc', 'xAbx', '阅读', '冥想', '写作', '喝水']);
    expect(filterOptions(list, search)).toHaveLength(count);
  });

  it('lists only the first 100 matches', () => {
    const many = options(Array.from({ length: 150 }, (_, i) => `项 ${i}`));
    expect(filterOptions(many, '项').map((o) => o.label).at(-1)).toBe('项 99');
  });

  it.each([
    // key, shift, active, count, next
    ['ArrowDown', false, -1, 3, 0],
    ['ArrowDown', false, 1, 3, 2],
    ['ArrowDown', false, 2, 3, 2],
    ['Tab', false, 0, 3, 1],
    ['ArrowUp', false, -1, 3, 0],
    ['ArrowUp', false, 0, 3, 0],
    ['Tab', true, 2, 3, 1],
    ['Home', false, 2, 3, 0],
    ['End', false, 0, 3, 2],
    ['ArrowDown', false, -1, 0, undefined],
    ['x', false, 0, 3, undefined],
  ] as const)('%s (shift %s) from %i of %i goes to %s', (key, shift, active, count, next) => {
    expect(moveActive(key, shift, active, count)).toBe(next);
  });

  it.each([
    ['below the trigger', { left: 100, top: 100, bottom: 130, width: 120 }, 200, { left: 100, top: 136, width: 200 }],
    ['kept 8 px from the right edge', { left: 900, top: 100, bottom: 130, width: 300 }, 200, { left: 692, top: 136, width: 300 }],
    ['flipped above near the bottom', { left: 10, top: 600, bottom: 630, width: 250 }, 300, { left: 10, top: 294, width: 250 }],
    ['clamped when neither fits', { left: 10, top: 200, bottom: 230, width: 250 }, 700, { left: 10, top: 60, width: 250 }],
  ])('placement %s', (_name, trigger, height, expected) => {
    expect(placePicker(trigger, height, { width: 1000, height: 768 })).toEqual(expected);
  });
});

function Picker({ list, initial = '', searchable }: { list: SelectOption[]; initial?: string; searchable?: boolean }) {
  const [value, setValue] = useState(initial);
  return <SelectPicker value={value} options={list} onChange={setValue} ariaLabel="习惯" searchable={searchable} />;
}

describe('SelectPicker', () => {
  it.each([
    [6, false],
    [7, true],
  ])('with %i options has a search field: %s', async (count, hasSearch) => {
    render(<Picker list={CHINESE.slice(0, count)} />);
    await userEvent.click(screen.getByRole('button', { name: /^习惯：/ }));
    expect(screen.queryByPlaceholderText('搜索…') !== null).toBe(hasSearch);
  });

  it('shows the placeholder for an unknown value and starts at the first option', async () => {
    render(<Picker list={CHINESE} initial="nope" />);
    const trigger = screen.getByRole('button', { name: /^习惯：/ });
    expect(trigger).toHaveTextContent('请选择');
    expect(trigger).toHaveAccessibleName('习惯：请选择');
    await userEvent.click(trigger);
    await userEvent.keyboard('{Enter}');
    expect(trigger).toHaveTextContent('晨跑');
    expect(trigger).toHaveFocus();
  });

  it('walks the options with keys and chooses with Enter', async () => {
    render(<Picker list={CHINESE} initial="v1" />);
    const trigger = screen.getByRole('button', { name: /^习惯：/ });
    await userEvent.click(trigger);
    expect(screen.getByRole('listbox')).toHaveFocus();
    await userEvent.keyboard('{ArrowDown}{ArrowDown}{ArrowUp}{Tab}{Tab}{Enter}');
    expect(trigger).toHaveTextContent('喝水');
    await userEvent.click(trigger);
    await userEvent.keyboard('{End}{ArrowDown}{Enter}');
    expect(trigger).toHaveTextContent('拉伸');
    await userEvent.click(trigger);
    await userEvent.keyboard('{Home}{Shift>}{Tab}{/Shift}{Enter}');
    expect(trigger).toHaveTextContent('晨跑');
  });

  it('types into the search from the list; Escape clears it, a second Escape closes', async () => {
    render(<Picker list={CHINESE} />);
    await userEvent.click(screen.getByRole('button', { name: /^习惯：/ }));
    await userEvent.keyboard('ab');
    expect(screen.getByText('无匹配「ab」')).toBeInTheDocument();
    await userEvent.keyboard('{Backspace}');
    expect(screen.getByPlaceholderText('搜索…')).toHaveValue('a');
    await userEvent.keyboard('{Escape}');
    expect(screen.getByPlaceholderText('搜索…')).toHaveValue('');
    expect(screen.getAllByRole('option')).toHaveLength(7);
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(screen.getByRole('button', { name: /^习惯：/ })).toHaveFocus();
  });

  it('filters by the search field and closes on a press outside without choosing', async () => {
    const onChange = vi.fn();
    render(
      <>
        <SelectPicker value="" options={CHINESE} onChange={onChange} />
        <p>outside</p>
      </>,
    );
    await userEvent.click(screen.getByRole('button', { name: '请选择' }));
    await userEvent.type(screen.getByPlaceholderText('搜索…'), '读');
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['阅读']);
    await userEvent.click(screen.getByText('outside'));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe('SelectPicker on narrow screens', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('opens as a bottom sheet at 768 px and below, and turns back into a popup when widened', async () => {
    let narrow = true;
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query === PHONE_QUERY && narrow }));
    render(<Picker list={CHINESE} />);
    await userEvent.click(screen.getByRole('button', { name: /^习惯：/ }));
    const popup = document.querySelector('.sp-popup') as HTMLElement;
    expect(popup).toHaveClass('sp-popup--sheet');
    expect(screen.getByRole('listbox')).toHaveFocus();
    narrow = false;
    fireEvent(window, new Event('resize'));
    expect(popup).not.toHaveClass('sp-popup--sheet');
    expect(popup.style.visibility).toBe('');
    expect(popup.style.top).not.toBe('');
  });
});

function SheetWithLayers() {
  const [sheet, setSheet] = useState(false);
  const [confirm, setConfirm] = useState(false);
  return (
    <>
      <button onClick={() => setSheet(true)}>新建</button>
      <FormSheet open={sheet} title="新建习惯" submitLabel="保存" onClose={() => setSheet(false)} onSubmit={() => {}}>
        <input aria-label="名称" />
        <Picker list={CHINESE} />
        <button type="button" onClick={() => setConfirm(true)}>删除</button>
      </FormSheet>
      <ConfirmModal open={confirm} title="删除？" onConfirm={() => setConfirm(false)} onClose={() => setConfirm(false)} />
    </>
  );
}

describe('stacked layers', () => {
  it('one Escape closes only the picker over the form sheet', async () => {
    render(<SheetWithLayers />);
    await userEvent.click(screen.getByText('新建'));
    await userEvent.click(screen.getByRole('button', { name: /^习惯：/ }));
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(screen.getByRole('dialog', { name: '新建习惯' })).toBeInTheDocument();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a confirmation over the sheet takes Escape and Tab; closing it returns the focus', async () => {
    render(<SheetWithLayers />);
    await userEvent.click(screen.getByText('新建'));
    const remove = screen.getByText('删除');
    await userEvent.click(remove);
    const confirm = screen.getByRole('dialog', { name: '删除？' });
    expect(screen.getByRole('button', { name: '确定' })).toHaveFocus();
    await userEvent.tab();
    expect(within(confirm).getByRole('button', { name: '取消' })).toHaveFocus();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: '删除？' })).toBeNull();
    expect(screen.getByRole('dialog', { name: '新建习惯' })).toBeInTheDocument();
    expect(remove).toHaveFocus();
  });

  it('Tab wraps inside the sheet and closing returns the focus to the opener', async () => {
    render(<SheetWithLayers />);
    const opener = screen.getByText('新建');
    await userEvent.click(opener);
    const sheet = screen.getByRole('dialog', { name: '新建习惯' });
    expect(sheet).toHaveFocus();
    const submit = screen.getByRole('button', { name: '保存' });
    submit.focus();
    await userEvent.tab();
    expect(screen.getByLabelText('名称')).toHaveFocus();
    await userEvent.tab({ shift: true });
    expect(submit).toHaveFocus();
    await userEvent.click(screen.getByRole('button', { name: '取消' }));
    expect(opener).toHaveFocus();
  });
});

describe('FormSheet', () => {
  it.each([
    ['submit disabled', { submitDisabled: true }, 0, 1],
    ['busy', { busy: true }, 0, 0],
    ['ready', {}, 1, 1],
  ])('%s: submit, Escape and the overlay', (_name, props, submits, closes) => {
    const onSubmit = vi.fn();
    const onClose = vi.fn();
    render(
      <FormSheet open title="计划" submitLabel="保存" onSubmit={onSubmit} onClose={onClose} {...props}>
        <input aria-label="标题" />
      </FormSheet>,
    );
    const field = screen.getByLabelText('标题');
    const overlay = document.querySelector('.modal-overlay')!;
    fireEvent.submit(field);
    fireEvent.keyDown(field, { key: 'Escape' });
    fireEvent.mouseDown(overlay);
    fireEvent.click(overlay);
    // a press inside the panel released over the overlay (selecting text out of a field) is no overlay click
    fireEvent.mouseDown(field);
    fireEvent.click(overlay);
    expect(onSubmit).toHaveBeenCalledTimes(submits);
    expect(onClose).toHaveBeenCalledTimes(closes * 2);
  });
});

describe('ColorChips', () => {
  it('marks "默认" for the empty value and no dot', () => {
    render(<ColorChips colors={['#f00', '#0f0']} value="" onChange={() => {}} allowDefault />);
    expect(screen.getByRole('button', { name: '默认' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: '颜色 #f00' })).toHaveAttribute('aria-pressed', 'false');
  });
});

describe('chip groups', () => {
  const GRADES = [
    { value: '', label: '不设' },
    { value: '3', label: '高' },
  ];

  it('carry the label of their field, so two rows of the same chips are told apart', () => {
    render(
      <>
        <Field label="重要程度">
          <ChipChoice options={GRADES} value="" onChange={() => {}} />
        </Field>
        <Field label="紧急程度" stack>
          <ChipChoice options={GRADES} value="" onChange={() => {}} />
        </Field>
        <Field label="颜色">
          <ColorChips colors={['#f00']} value="" onChange={() => {}} allowDefault />
        </Field>
      </>,
    );
    for (const name of ['重要程度', '紧急程度']) {
      expect(within(screen.getByRole('group', { name })).getByRole('button', { name: '不设' })).toHaveAttribute('aria-pressed', 'true');
    }
    expect(within(screen.getByRole('group', { name: '颜色' })).getAllByRole('button')).toHaveLength(2);
  });

  it('outside a field a chip row is no group', () => {
    render(<ChipChoice options={GRADES} value="" onChange={() => {}} />);
    expect(screen.queryByRole('group')).toBeNull();
  });
});
