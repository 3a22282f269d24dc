import { GRADE_LABELS, truncate } from '../../core/utils';
import type { Plan } from '../../core/api';
import { moodByValue } from '../dayRecordRules';
import { PLAN_COMPLETE_TEXTS } from './planKit';
import '../kit.css';

/** Code points of a plan's progress and summary shown in a row. */
export const PLAN_ROW_PREVIEW_LEN = 18;

interface PlanRowProps {
  plan: Plan;
  onActivate: (plan: Plan) => void;
  /** Leaves out the progress and the completion mood and summary. */
  hideMeta?: boolean;
  /** The whole row is one button instead of its check mark. */
  rowClick?: boolean;
}

export function PlanRow({ plan, onActivate, hideMeta = false, rowClick = false }: PlanRowProps) {
  const mood = moodByValue(plan.mood);
  const progressLine = plan.in_progress || (!hideMeta && !!plan.progress);
  const moodLine = !hideMeta && (mood !== null || !!plan.summary);
  const tagLine = !!plan.color || plan.importance !== null || plan.urgency !== null;
  const checkClass = plan.done ? 'plan-check plan-check--done' : 'plan-check';

  const body = (
    <>
      {rowClick ? (
        <span className={checkClass} aria-hidden="true">
          {plan.done ? '✓' : ''}
        </span>
      ) : (
        <button
          type="button"
          className={checkClass}
          aria-label={plan.done ? `查看「${plan.title}」的完成记录` : `完成「${plan.title}」`}
          aria-pressed={plan.done}
          onClick={() => onActivate(plan)}
        >
          {plan.done ? '✓' : ''}
        </button>
      )}
      <span className="plan-row__main">
        <span className={plan.done ? 'plan-row__title plan-row__title--done' : 'plan-row__title'}>{plan.title}</span>
        {progressLine && (
          <span className="plan-row__line">
            {plan.in_progress && <span className="pill">{PLAN_COMPLETE_TEXTS.inProgress}</span>}
            {!hideMeta && plan.progress && (
              <span className="muted">{PLAN_COMPLETE_TEXTS.progressPrefix + truncate(plan.progress, PLAN_ROW_PREVIEW_LEN)}</span>
            )}
          </span>
        )}
        {plan.note && <span className="plan-row__note muted">{plan.note}</span>}
        {moodLine && (
          <span className="plan-row__line muted">
            {mood && <span>{`${mood.emoji} ${mood.label}`}</span>}
            {plan.summary && <span>{truncate(plan.summary, PLAN_ROW_PREVIEW_LEN)}</span>}
          </span>
        )}
        {tagLine && (
          <span className="plan-row__line">
            {plan.color && <span className="plan-dot" style={{ background: plan.color }} aria-hidden="true" />}
            {plan.importance !== null && <span className="pill">{`重要 ${GRADE_LABELS[plan.importance]}`}</span>}
            {plan.urgency !== null && <span className="pill gray">{`紧急 ${GRADE_LABELS[plan.urgency]}`}</span>}
          </span>
        )}
      </span>
    </>
  );

  return rowClick ? (
    <button type="button" className="plan-row plan-row--button" onClick={() => onActivate(plan)}>
      {body}
    </button>
  ) : (
    <div className="plan-row">{body}</div>
  );
}
