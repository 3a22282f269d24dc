/** Placeholder until the page is built; the route and its on-demand loading are in place. */
export default function ProfilePage() {
  return (
    <section className="card">
      <p className="muted">“我的”页面即将上线。</p>
    </section>
  );
}
