// libzendri_webview.so: the optional desktop host. One window of the given title, size and icon
// showing the URL in WebKitGTK; returns 1 only after that window has been closed, and anything
// else when it cannot show it (no display).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

void OnDestroy(GtkWidget*, gpointer) { gtk_main_quit(); }

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

extern "C" __attribute__((visibility("default"))) int zendri_run_webview2(const char* title, const char* url,
                                                                         int width, int height,
                                                                         const char* /*exeDir*/,
                                                                         const char* iconPath) {
  if (!gtk_init_check(nullptr, nullptr)) return 0;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), OrEmpty(title));
  gtk_window_set_default_size(GTK_WINDOW(window), width > 0 ? width : 1320, height > 0 ? height : 820);
  if (*OrEmpty(iconPath)) gtk_window_set_icon_from_file(GTK_WINDOW(window), iconPath, nullptr);

  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), OrEmpty(url));
  gtk_widget_show_all(window);
  gtk_main();
  return 1;
}
