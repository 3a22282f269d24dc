/** Placeholder until the page is built; the route and its on-demand loading are in place. */
export default function AnalyticsPage() {
  return (
    <section className="card">
      <p className="muted">复盘分析即将上线。</p>
    </section>
  );
}
