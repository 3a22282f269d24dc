/** Placeholder until the page is built; the route and its on-demand loading are in place. */
export default function ExecutionPage() {
  return (
    <section className="card">
      <p className="muted">执行总览即将上线。</p>
    </section>
  );
}
