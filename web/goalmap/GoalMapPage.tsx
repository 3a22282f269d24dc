/** Placeholder until the page is built; the route and its on-demand loading are in place. */
export default function GoalMapPage() {
  return (
    <section className="card">
      <p className="muted">目标地图即将上线。</p>
    </section>
  );
}
