import { startTransition, useCallback, useMemo, useRef, useState } from 'react';
import { ApiError, goalApi, type Plan, planApi } from '../core/api';
import { AddIconButton, AsyncState, ConfirmModal, PageHeader, PHONE_QUERY, toastError, toastSuccess, useMediaQuery } from '../core/ui';
import { PlanFormModal } from '../today/kit';
import { idText, type Goal, type GoalLink } from './goals';
import { GoalFormModal } from './GoalFormModal';
import { goalInsight, readHideDone, readView, writeHideDone, writeView, type GoalView } from './goalList';
import { GoalListView } from './GoalListView';
import { GoalMapCanvas } from './GoalMapCanvas';
import { connectionRule } from './gestures';
import { namedGraph } from './cardText';
import { buildGoalGraph, type GraphNode, type MapEdge } from './graph';
import { type Point } from './layout';
import { NodeActionMenu } from './NodeActionMenu';
import { mapMenuTarget, menuHeading, menuItems, type MenuNodeKind, type MenuTarget } from './nodeMenu';
import { useDrawnView } from './useDrawnView';
import { useGoalPageData } from './useGoalPageData';
import './goalmap.css';

export { groupGoals, orderTree } from './goalList';

type Confirmation = { type: 'unlink'; goalId: string; link: GoalLink } | { type: 'unparent'; goal: Goal };
type GoalFormRequest = { original: Goal | null; presetParent: Goal | null };
type PlanFormRequest = { mode: 'create'; goal: Goal } | { mode: 'edit'; plan: Plan };

const NO_GRAPH: { nodes: GraphNode[]; edges: MapEdge[] } = { nodes: [], edges: [] };

/** The goal page: the goal map or the list by status, with the card menu, confirmations and forms. */
export default function GoalMapPage() {
  const data = useGoalPageData();
  const { goals, linksByGoal, unknownLinks, openPlans, today, loading, error, loaded, settled, load, retryLinks } = data;
  const narrow = useMediaQuery(PHONE_QUERY);
  const variant = narrow ? 'sheet' : 'drawer';
  const [view, setView] = useState<GoalView>(readView);
  const drawnView = useDrawnView(view);
  const [hideDone, setHideDone] = useState(readHideDone);
  const [selected, setSelected] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ target: MenuTarget; x: number; y: number } | null>(null);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [goalForm, setGoalForm] = useState<GoalFormRequest | null>(null);
  const [planForm, setPlanForm] = useState<PlanFormRequest | null>(null);
  // The change counter: raising it asks the map to place its next change of shape
  // incrementally, the cards already shown staying where they stand.
  const [preserveToken, setPreserveToken] = useState(0);
  const requestIncrementalLayout = () => setPreserveToken((token) => token + 1);

  // The map draws the last load whose links have all arrived: one layout per settled graph.
  const graph = useMemo(() => {
    if (!settled) return NO_GRAPH;
    const built = buildGoalGraph(
      settled.goals,
      settled.linksByGoal,
      settled.wishes,
      settled.openPlans,
      settled.today,
      settled.unknownLinks,
    );
    const edges = built.edges.map(
      (edge): MapEdge => (edge.data.kind === 'sub' ? { ...edge, type: 'flow', className: 'gmf-edge--sub', label: '拆解' } : { ...edge, type: 'flow' }),
    );
    return namedGraph(built.nodes, edges);
  }, [settled]);

  const goalIds = useMemo(() => new Set(goals.map((goal) => idText(goal.id))), [goals]);
  const connectValidate = useCallback(
    (source: string, target: string) => connectionRule(source, target, (id) => goalIds.has(id)),
    [goalIds],
  );

  const switchView = (next: GoalView) => {
    // As a transition, React runs the clean-up of the view that goes (with a large map,
    // hundreds of cards and edges) in a task of its own after the one that takes it away.
    startTransition(() => {
      setView(next);
      setSelected(null);
      setMenu(null);
    });
    writeView(next);
  };
  const toggleHideDone = () => {
    setHideDone(!hideDone);
    writeHideDone(!hideDone);
    setMenu(null);
  };

  // A refusal because a record is gone means this map is stale (the goal was deleted in
  // another tab or on the phone): read the goals again, so the card goes with it.
  const readAgainIfGone = (failure: unknown) => {
    if (failure instanceof ApiError && failure.status === 404) void load();
  };

  const afterMapChange = async (change: Promise<unknown>) => {
    await change.catch((failure: unknown) => {
      readAgainIfGone(failure);
      throw failure;
    });
    requestIncrementalLayout();
    await load();
  };

  const handleConnect = (source: string, target: string) => {
    const change = goalIds.has(source) && goalIds.has(target)
      ? goalApi.setParent(target, source)
      : goalIds.has(source)
        ? goalApi.addLink(source, { entity_kind: 'plan', entity_id: target.slice('plan:'.length) })
        : goalApi.addLink(target, { entity_kind: 'plan', entity_id: source.slice('plan:'.length) });
    afterMapChange(change).catch(toastError);
  };

  const handleEdgeDelete = async (edge: MapEdge) => {
    const info = edge.data;
    if (info.kind === 'wish') throw new Error('愿望是升级时自动生成的，不支持删除');
    if (info.kind === 'sub' && info.childId) return afterMapChange(goalApi.setParent(info.childId, null));
    if (info.kind === 'exec' && info.goalId && info.linkId) return afterMapChange(goalApi.removeLink(info.goalId, info.linkId));
    throw new Error('这条连线不支持删除');
  };

  const openPlanEditor = async (planId: string, plan?: Plan) => {
    const known = plan ?? openPlans.find((item) => idText(item.id) === planId);
    if (known) {
      setPlanForm({ mode: 'edit', plan: known });
      return;
    }
    try {
      setPlanForm({ mode: 'edit', plan: await planApi.get<Plan>(planId) });
    } catch (failure) {
      toastError(failure);
      readAgainIfGone(failure);
    }
  };

  const openMenu = (target: MenuTarget | null, point: Point) => {
    setMenu(target ? { target, x: point.x, y: point.y } : null);
  };
  const handleNodeMenu = (id: string, kind: MenuNodeKind, point: Point) =>
    openMenu(mapMenuTarget(id, kind, goals, openPlans, linksByGoal), point);

  const items = menu
    ? menuItems(menu.target, {
        editGoal: (goal) => setGoalForm({ original: goal, presetParent: null }),
        splitGoal: (goal) => setGoalForm({ original: null, presetParent: goal }),
        createPlan: (goal) => setPlanForm({ mode: 'create', goal }),
        unparent: (goal) => setConfirmation({ type: 'unparent', goal }),
        editPlan: (planId, plan) => void openPlanEditor(planId, plan),
        unlink: (goalId, link) => setConfirmation({ type: 'unlink', goalId, link }),
      })
    : [];

  const confirm = async () => {
    if (!confirmation || busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    try {
      if (confirmation.type === 'unlink') {
        await goalApi.removeLink(confirmation.goalId, confirmation.link.id);
        toastSuccess('已解除关联');
      } else {
        await goalApi.setParent(confirmation.goal.id, null);
        toastSuccess('已取消拆解');
      }
      setConfirmation(null);
      await load();
    } catch (failure) {
      toastError(failure);
      readAgainIfGone(failure);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  const planCreated = (plan: Plan, goal: Goal) => {
    setPlanForm(null);
    requestIncrementalLayout();
    goalApi
      .addLink(goal.id, { entity_kind: 'plan', entity_id: plan.id, role: 'related' })
      .catch(() => toastError(new Error('计划已创建，但关联目标失败')))
      .finally(() => void load());
  };

  const insight = goalInsight(goals, linksByGoal, unknownLinks);
  const header = (
    <PageHeader
      leading={
        <div className="seg goal-view-switch" role="group" aria-label="视图">
          {(['map', 'list'] as const).map((option) => (
            <button
              key={option}
              type="button"
              className={view === option ? 'active' : undefined}
              aria-pressed={view === option}
              onClick={() => switchView(option)}
            >
              {option === 'map' ? '导图' : '列表'}
            </button>
          ))}
        </div>
      }
      insight={
        goals.length > 0 ? (
          <>
            {`${insight.total} 个目标中 `}
            <span className="page-header__num">{insight.active}</span>
            {insight.linksUnknown > 0 ? ' 个进行中、至少 ' : ' 个进行中、'}
            <span className="page-header__num">{insight.linked}</span>
            {' 个有执行在喂 · 平均进度 '}
            <span className="page-header__num">{`${insight.average}%`}</span>
          </>
        ) : error !== null ? null : !loaded ? (
          '正在加载目标…'
        ) : (
          '还没有目标 —— 点页头「新建目标」创建第一个目标，地图会随执行自动生长'
        )
      }
      actions={
        <>
          <button
            type="button"
            className={hideDone ? 'goal-done-switch' : 'goal-done-switch goal-done-switch--on'}
            aria-label="显示已完成"
            aria-pressed={!hideDone}
            onClick={toggleHideDone}
          >
            <span className="goal-done-switch__track" aria-hidden="true" />
            显示已完成
          </button>
          <AddIconButton label="新建目标" className="goal-add" onClick={() => setGoalForm({ original: null, presetParent: null })} />
        </>
      }
    />
  );

  const linksNotice =
    error === null && unknownLinks.size > 0 ? (
      <div className="goal-notice" role="alert">
        <span>{`${unknownLinks.size} 个目标的关联没能加载，图上缺少它们的连线`}</span>
        <button type="button" className="btn sm" onClick={retryLinks}>
          重试
        </button>
      </div>
    ) : null;

  // No body while the page goes from the map to the list (useDrawnView).
  let body;
  if (error !== null) {
    body = <AsyncState loading={false} error={error} onRetry={() => void load()} />;
  } else if (!loaded && view === 'list') {
    body = <AsyncState loading error={null} />;
  } else if (!loading && goals.length === 0 && openPlans.length === 0) {
    body = <AsyncState loading={false} error={null} empty emptyText="还没有目标 —— 点页头「新建目标」创建第一个" />;
  } else if (drawnView === 'map') {
    body = (
      <GoalMapCanvas
        nodes={graph.nodes}
        edges={graph.edges}
        focusId={selected}
        onNodeClick={setSelected}
        connectValidate={connectValidate}
        onConnect={handleConnect}
        preserveToken={preserveToken}
        onEdgeDelete={handleEdgeDelete}
        onNodeMenu={handleNodeMenu}
        onCanvasMove={() => setMenu(null)}
        onCreateGoal={() => setGoalForm({ original: null, presetParent: null })}
        hideDone={hideDone}
      />
    );
  } else if (drawnView === 'list') {
    body = (
      <GoalListView
        goals={goals}
        linksByGoal={linksByGoal}
        openPlans={openPlans}
        today={today}
        hideDone={hideDone}
        selected={selected}
        onSelect={setSelected}
        onMenu={(target, point) => openMenu(target, point)}
      />
    );
  }

  const heading = menu ? menuHeading(menu.target) : null;
  return (
    <div className={view === 'map' && error === null ? 'goal-page goal-page--map' : 'goal-page'}>
      {header}
      {linksNotice}
      {body}
      {menu && heading && (
        <NodeActionMenu
          title={heading.title}
          kindLabel={heading.kindLabel}
          mobile={narrow}
          x={menu.x}
          y={menu.y}
          items={items}
          onClose={() => setMenu(null)}
        />
      )}
      <ConfirmModal
        open={confirmation !== null}
        danger
        busy={busy}
        title={confirmation?.type === 'unparent' ? '取消拆解？' : '解除关联？'}
        content={
          confirmation?.type === 'unparent'
            ? `「${confirmation.goal.title}」将提升为根目标，已关联的事项不受影响。`
            : confirmation
              ? `「${confirmation.link.title || '未命名'}」将不再关联到该目标，但事项本身不会被删除。`
              : undefined
        }
        confirmText={confirmation?.type === 'unparent' ? '取消拆解' : '解除关联'}
        onConfirm={() => void confirm()}
        onClose={() => {
          if (!busyRef.current) setConfirmation(null);
        }}
      />
      {goalForm && (
        <GoalFormModal
          open
          original={goalForm.original}
          presetParent={goalForm.original ? null : goalForm.presetParent}
          today={today ?? ''}
          allGoals={goals}
          variant={variant}
          onClose={() => setGoalForm(null)}
          onSaved={() => {
            setGoalForm(null);
            void load();
          }}
          onRefused={readAgainIfGone}
        />
      )}
      {planForm && (
        <PlanFormModal
          open
          original={planForm.mode === 'edit' ? planForm.plan : null}
          linkedGoalName={planForm.mode === 'create' ? planForm.goal.title : undefined}
          today={today ?? ''}
          variant={variant}
          onClose={() => setPlanForm(null)}
          onCreated={(plan) => {
            if (planForm.mode === 'create') planCreated(plan, planForm.goal);
            else {
              setPlanForm(null);
              void load();
            }
          }}
          onUpdated={() => {
            setPlanForm(null);
            void load();
          }}
        />
      )}
    </div>
  );
}
