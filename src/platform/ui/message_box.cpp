/*
 * Prints the text to standard error and then, when GTK can open a display, shows a modal error
 * dialog and blocks in gtk_dialog_run until the user closes it.
 */
#include "platform/ui/message_box.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace lumivane {

void ShowErrorMessage(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
        return;  // no display: the line on standard error is all there is
    }
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Pending events are handled so the destroyed dialog really leaves the screen before the call
    // returns.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

}  // namespace lumivane
