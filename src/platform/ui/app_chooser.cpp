/*
 * Shows GTK's application chooser for the type of the first URI and, when the user picks an
 * application, launches it through GIO with every URI. The URIs and the failure callback live in a
 * Choice owned by the dialog's object data, so they are freed whenever the dialog is destroyed.
 * The response handler uses them and then destroys the dialog, which frees the Choice too.
 */
#include "platform/ui/app_chooser.h"

#include <gtk/gtk.h>

namespace lumivane::ui {

namespace {

struct Choice {
    std::vector<std::string> uris;
    std::function<void(const std::string&)> failed;
};

void OnChooserResponse(GtkDialog* dialog, gint response, gpointer data) {
    auto* choice = static_cast<Choice*>(data);
    // Only OK yields an application; Cancel, Escape or closing the window skips the launch and
    // just destroys the dialog.
    GAppInfo* app = response == GTK_RESPONSE_OK
                        ? gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog))
                        : nullptr;
    if (app != nullptr) {
        GList* uris = nullptr;
        for (const std::string& uri : choice->uris) {
            // The list borrows strings held by the Choice, which lives until the dialog is
            // destroyed at the end; g_list_free frees only the links.
            uris = g_list_append(uris, const_cast<char*>(uri.c_str()));
        }
        GError* error = nullptr;
        GAppLaunchContext* context =
            G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(gdk_display_get_default()));
        if (!g_app_info_launch_uris(app, uris, context, &error)) {
            if (choice->failed) {
                choice->failed(std::string("Cannot start ") + g_app_info_get_name(app) + ": " +
                               error->message);
            }
            g_error_free(error);
        }
        g_object_unref(context);
        g_list_free(uris);
        g_object_unref(app);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void ChooseApplicationAndOpen(const std::vector<std::string>& uris,
                              std::function<void(const std::string& message)> failed) {
    // With no URIs there is no first file to choose a type from, so no dialog is shown.
    if (uris.empty()) {
        return;
    }
    GFile* file = g_file_new_for_uri(uris.front().c_str());
    GtkWidget* dialog = gtk_app_chooser_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, file);
    g_object_unref(file);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    auto* choice = new Choice{uris, std::move(failed)};
    g_object_set_data_full(G_OBJECT(dialog), "lumivane-choice", choice,
                           [](gpointer p) { delete static_cast<Choice*>(p); });
    g_signal_connect(dialog, "response", G_CALLBACK(&OnChooserResponse), choice);
    gtk_widget_show(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace lumivane::ui
