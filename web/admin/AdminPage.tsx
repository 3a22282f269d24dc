/** Placeholder until the page is built; the route and its on-demand loading are in place. */
export default function AdminPage() {
  return (
    <section className="card">
      <p className="muted">管理后台即将上线。</p>
    </section>
  );
}
