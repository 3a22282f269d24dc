/** Placeholder until the page is built; the route and its on-demand loading are in place. */
export default function EmotionPage() {
  return (
    <section className="card">
      <p className="muted">情绪引擎即将上线。</p>
    </section>
  );
}
