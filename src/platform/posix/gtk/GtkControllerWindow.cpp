/*
 * Shows a fixed-size window and runs the GTK main loop until the user closes it or a stop is
 * requested. The quit button and the close box both destroy the window, and its destroy signal
 * ends the loop; a stop ends the loop directly through a watch on a pipe. The watch has to be set
 * before the loop blocks the thread. The two C functions at the end pass their arguments on to the
 * C++ ones.
 */
#include "platform/posix/gtk/GtkControllerWindow.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

namespace orvela::platform::gtk {

namespace {

// Runs on the loop's thread, so the window does not respond until onOpen returns.
void OnOpenClicked(GtkButton*, gpointer data) {
  const auto* spec = static_cast<const ControllerWindowSpec*>(data);
  if (spec->onOpen) spec->onOpen();
}

void OnQuitClicked(GtkButton*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

void OnDestroy(GtkWidget*, gpointer) { gtk_main_quit(); }

GtkWidget* PlaceButton(GtkWidget* fixed, const std::string& label, int x, int y, int w, int h) {
  // A plain label: no mnemonic parsing, so "&" shows as itself.
  GtkWidget* button = gtk_button_new_with_label(label.c_str());
  gtk_widget_set_size_request(button, w, h);
  gtk_fixed_put(GTK_FIXED(fixed), button, x, y);
  return button;
}

// GLib's id for the pending watch; 0, which GLib never gives out, means none.
guint g_stopWatch = 0;

// The byte stays in the pipe for WaitForStopSignal; the watch removes itself so it fires once.
gboolean OnStopRequested(gint, GIOCondition, gpointer) {
  // The id is dead once the source is removed; clearing it lets a later call set a new watch.
  g_stopWatch = 0;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

void QuitMainLoopOnStop(int stopFd) {
  // One pending watch is enough: a second would call gtk_main_quit again for the same stop.
  if (stopFd < 0 || g_stopWatch != 0) return;
  g_stopWatch = g_unix_fd_add(stopFd, G_IO_IN, OnStopRequested, nullptr);
}

bool RunControllerWindow(const ControllerWindowSpec& spec) {
  if (!gtk_init_check(nullptr, nullptr)) return false;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), spec.caption.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
  // GTK sizes a non-resizable window by its size request, not its default size, so both are set.
  gtk_widget_set_size_request(window, spec.width, spec.height);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_move(GTK_WINDOW(window), spec.left, spec.top);
  // The null error argument lets a bad icon file pass: the window opens without it.
  if (!spec.iconPath.empty()) gtk_window_set_icon_from_file(GTK_WINDOW(window), spec.iconPath.c_str(), nullptr);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);

  GtkWidget* text = gtk_label_new(spec.text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 60);
  gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(text), 0.0f);
  gtk_widget_set_size_request(text, 430, 68);
  gtk_fixed_put(GTK_FIXED(fixed), text, 18, 16);

  GtkWidget* open = PlaceButton(fixed, spec.openLabel, 18, 98, 210, 36);
  GtkWidget* quit = PlaceButton(fixed, spec.quitLabel, 244, 98, 200, 36);
  gtk_widget_set_can_default(open, TRUE);

  // The handler gets the caller's own spec, not a copy, so spec must stay alive while the loop
  // runs. The cast only fits gpointer; the handler reads it as const again.
  g_signal_connect(open, "clicked", G_CALLBACK(OnOpenClicked), const_cast<ControllerWindowSpec*>(&spec));
  g_signal_connect(quit, "clicked", G_CALLBACK(OnQuitClicked), window);
  g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), nullptr);

  gtk_widget_show_all(window);
  // Works only because the button was marked can-default above.
  gtk_widget_grab_default(open);
  gtk_main();
  return true;
}

}  // namespace orvela::platform::gtk

// The module's entry point, looked up by name when the window is to be shown.
extern "C" __attribute__((visibility("default"))) int orvela_run_controller_window(
    const orvela::platform::ControllerWindowSpec* spec) {
  // A null spec gives 0, just as a missing display does.
  return spec != nullptr && orvela::platform::gtk::RunControllerWindow(*spec) ? 1 : 0;
}

// Looked up by name before any window loop runs, ours or the web-view library's.
extern "C" __attribute__((visibility("default"))) void orvela_end_window_loop_on_stop(int stopFd) {
  orvela::platform::gtk::QuitMainLoopOnStop(stopFd);
}
