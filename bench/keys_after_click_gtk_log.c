/* Loaded into the shell (LD_PRELOAD) by the keys-after-click bench: writes each
 * key press and button press as the web view's GTK widget receives it, in the
 * order GTK delivers them, so the bench can set that order beside the order in
 * which the page's DOM sees the same events. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static gboolean on_event(GSignalInvocationHint *hint, guint count, const GValue *values, gpointer data) {
  (void)hint;
  (void)data;
  if (count < 2) return TRUE;
  GObject *widget = g_value_get_object(&values[0]);
  GdkEvent *event = g_value_get_boxed(&values[1]);
  if (!widget || !event || strcmp(G_OBJECT_TYPE_NAME(widget), "WebKitWebView") != 0) return TRUE;
  /* Wall-clock milliseconds, as the page's performance.timeOrigin + now() counts them. */
  double now = g_get_real_time() / 1000.0;
  if (event->type == GDK_KEY_PRESS) {
    const char *name = gdk_keyval_name(event->key.keyval);
    fprintf(stderr, "ORVANE-GTK key %s %u %.1f\n", name ? name : "?", event->key.time, now);
  } else if (event->type == GDK_BUTTON_PRESS) {
    fprintf(stderr, "ORVANE-GTK press %u %.1f\n", event->button.time, now);
  }
  fflush(stderr);
  return TRUE;
}

__attribute__((constructor)) static void install(void) {
  gpointer widget_class = g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("key-press-event", GTK_TYPE_WIDGET), 0, on_event, NULL, NULL);
  g_signal_add_emission_hook(g_signal_lookup("button-press-event", GTK_TYPE_WIDGET), 0, on_event, NULL, NULL);
  g_type_class_unref(widget_class);
}
