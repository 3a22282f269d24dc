/** Placeholder of the floating focus card until the focus timer is built. */
export default function FocusCardPage() {
  return (
    <section className="card focus-card-placeholder">
      <p className="muted">专注卡片</p>
    </section>
  );
}
