// kivo-webview: the app's web view window, on WebKitGTK, in a process of its own so that GTK
// and its main loop stay out of the app.
//
//   kivo-webview -- ADDRESS
//
// Standard output: one line "url ADDRESS" for every address the page shows, redirects
// included. Standard input: "close" (or its end, when the app goes) closes the window;
// "raise" brings it to the front; for tests, "press ID" clicks the page's element of that id
// and "snapshot FILE" saves a PNG of the window (written beside and renamed, so a reader
// never sees half a file). Only http and https addresses open, also from links and redirects.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/web_address.h"

namespace {

struct App {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::string shown;
};

void Complain(const std::string& text) {
  std::fprintf(stderr, "kivo-webview: %s\n", text.c_str());
}

void OnUri(WebKitWebView* view, GParamSpec*, App* app) {
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !*uri || app->shown == uri) return;
  app->shown = uri;
  std::printf("url %s\n", uri);
  std::fflush(stdout);
}

void OnTitle(WebKitWebView* view, GParamSpec*, App* app) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(app->window), title && *title ? title : "Kivo");
}

gboolean OnDecide(WebKitWebView* view, WebKitPolicyDecision* decision,
                  WebKitPolicyDecisionType type, App*) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || !kivo::IsWebAddress(uri)) {
    Complain("refused to go to an address that is not http or https");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // One window: a page that asks for another opens in this one.
    webkit_web_view_load_uri(view, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

bool IsElementId(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' &&
        c != ':')
      return false;
  return true;
}

void OnPressed(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    Complain(std::string("press failed: ") + (error ? error->message : "no answer"));
    if (error) g_error_free(error);
    return;
  }
  if (!jsc_value_to_boolean(value)) Complain("press: no such element on the page");
  g_object_unref(value);
}

void Press(App* app, std::string_view id) {
  if (!IsElementId(id)) {
    Complain("press: refused an element id with odd characters");
    return;
  }
  // The id holds only letters, digits and -_.: so it needs no escaping inside the quotes.
  std::string script = "(function(){var e=document.getElementById('" + std::string(id) +
                       "');if(!e)return false;e.click();return true;})()";
  webkit_web_view_evaluate_javascript(app->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      OnPressed, app);
}

void Snapshot(App* app, const std::string& path) {
  GdkWindow* window = gtk_widget_get_window(app->window);
  if (!window) {
    Complain("snapshot: the window is not shown");
    return;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                 gdk_window_get_height(window));
  if (!pixbuf) {
    Complain("snapshot: cannot read the window");
    return;
  }
  std::string part = path + ".part";
  GError* error = nullptr;
  if (!gdk_pixbuf_save(pixbuf, part.c_str(), "png", &error, nullptr)) {
    Complain(std::string("snapshot: ") + (error ? error->message : "cannot write"));
    if (error) g_error_free(error);
  } else if (std::rename(part.c_str(), path.c_str()) != 0) {
    Complain("snapshot: cannot rename " + part);
  }
  g_object_unref(pixbuf);
}

gboolean OnInput(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* app = static_cast<App*>(data);
  gchar* text = nullptr;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_AGAIN) return TRUE;
  if (status != G_IO_STATUS_NORMAL) {
    // The app went, or closed its end: the window goes with it.
    gtk_main_quit();
    return FALSE;
  }
  std::string line(text, length);
  g_free(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line == "close") {
    gtk_main_quit();
    return FALSE;
  }
  if (line == "raise") {
    gtk_window_present(GTK_WINDOW(app->window));
  } else if (line.rfind("press ", 0) == 0) {
    Press(app, std::string_view(line).substr(6));
  } else if (line.rfind("snapshot ", 0) == 0) {
    Snapshot(app, line.substr(9));
  }
  return TRUE;
}

int Usage() {
  std::fprintf(stderr, "usage: kivo-webview -- ADDRESS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--") return Usage();
  const char* address = argv[2];
  if (!kivo::IsWebAddress(address)) {
    Complain("refused to open an address that is not http or https");
    return 2;
  }
  // Compositing needs a GPU; without one (software rendering, Xvfb) the page stays blank.
  // A payment page needs none of it. Each may still be set otherwise by the environment.
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  setenv("NO_AT_BRIDGE", "1", 0);
  if (!gtk_init_check(nullptr, nullptr)) {
    Complain("cannot open a display");
    return 1;
  }
  App app;
  app.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(app.window), "Kivo");
  gtk_window_set_default_size(GTK_WINDOW(app.window), 480, 720);
  app.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(app.window), GTK_WIDGET(app.view));
  g_signal_connect(app.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(app.view, "notify::uri", G_CALLBACK(OnUri), &app);
  g_signal_connect(app.view, "notify::title", G_CALLBACK(OnTitle), &app);
  g_signal_connect(app.view, "decide-policy", G_CALLBACK(OnDecide), &app);

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, &app);

  webkit_web_view_load_uri(app.view, address);
  gtk_widget_show_all(app.window);
  gtk_main();
  g_io_channel_unref(input);
  return 0;
}
