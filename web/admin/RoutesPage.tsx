/** Placeholder until the page is built; the route and its on-demand loading are in place. */
export default function RoutesPage() {
  return (
    <section className="card">
      <p className="muted">路线即将上线。</p>
    </section>
  );
}
