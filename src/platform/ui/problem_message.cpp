/*
 * Shows at most one warning window at a time, kept in g_open_window. The first problem creates the
 * window, and later ones replace its text and title while it stays open. Its Close response
 * destroys it, and the destroy handler clears the record so that the next problem builds a new
 * window.
 */
#include "platform/ui/problem_message.h"

#include <gtk/gtk.h>

namespace lumivane::ui {

namespace {

GtkWidget* g_open_window = nullptr;  // the window still on screen, if any

void OnProblemResponse(GtkDialog* dialog, gint, gpointer) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void OnDestroy(GtkWidget*, gpointer) {
    g_open_window = nullptr;
}

}  // namespace

void ShowProblemMessage(const std::string& title, const std::string& text) {
    if (g_open_window == nullptr) {
        // The text is passed through a "%s" format, so percent signs in it are shown as written.
        g_open_window =
            gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                   GTK_BUTTONS_CLOSE, "%s", text.c_str());
        gtk_widget_set_name(g_open_window, "lumivane-problem");
        gtk_window_set_keep_above(GTK_WINDOW(g_open_window), TRUE);
        g_signal_connect(g_open_window, "response", G_CALLBACK(&OnProblemResponse), nullptr);
        g_signal_connect(g_open_window, "destroy", G_CALLBACK(&OnDestroy), nullptr);
    } else {
        g_object_set(g_open_window, "text", text.c_str(), nullptr);
    }
    gtk_window_set_title(GTK_WINDOW(g_open_window), title.c_str());
    // Shows the window and raises it, for a new window and for one already open.
    gtk_window_present(GTK_WINDOW(g_open_window));
}

}  // namespace lumivane::ui
