/*
 * Builds a dialog with one entry that asks for a new name and reports it through a callback once
 * accepted. The Request (starting name, callback and entry) is owned by the dialog's object data
 * and freed with the dialog; OnNameResponse reads it, destroys the dialog and only then calls the
 * callback. g_open_dialog tracks the one dialog that is open: AskForName destroys it before
 * building another, and OnDestroy clears it.
 */
#include "platform/ui/name_dialog.h"

#include <gtk/gtk.h>

namespace lumivane::ui {

namespace {

struct Request {
    std::string name;
    std::function<void(const std::string&)> done;
    GtkEntry* entry = nullptr;
};

GtkWidget* g_open_dialog = nullptr;

void OnNameResponse(GtkDialog* dialog, gint response, gpointer data) {
    auto* request = static_cast<Request*>(data);
    const std::string name = gtk_entry_get_text(request->entry);
    // Take the callback before the dialog (and the request with it) goes.
    auto done = std::move(request->done);
    // Reported only on Accept (the button, or Enter through the default response) with a non-empty
    // name that differs: "a.txt" left as "a.txt" reports nothing.
    const bool changed = response == GTK_RESPONSE_ACCEPT && !name.empty() && name != request->name;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (changed && done) {
        done(name);
    }
}

void OnDestroy(GtkWidget* dialog, gpointer) {
    // The pointer is cleared only when it still refers to this dialog.
    if (g_open_dialog == dialog) {
        g_open_dialog = nullptr;
    }
}

}  // namespace

void AskForName(const NameRequest& request, std::function<void(const std::string&)> done) {
    if (g_open_dialog != nullptr) {
        // Its destroy handler resets g_open_dialog, and its Request, old callback included, is
        // freed without being called.
        gtk_widget_destroy(g_open_dialog);
    }
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        request.title.c_str(), nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, request.cancel.c_str(),
        GTK_RESPONSE_CANCEL, request.title.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_widget_set_name(dialog, "lumivane-name");
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    GtkWidget* label = gtk_label_new(request.prompt.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), request.name.c_str());
    // Enter in the entry triggers the default response, Accept.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 32);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box);

    auto* state = new Request{request.name, std::move(done), GTK_ENTRY(entry)};
    g_object_set_data_full(G_OBJECT(dialog), "lumivane-name-request", state,
                           [](gpointer p) { delete static_cast<Request*>(p); });
    g_signal_connect(dialog, "response", G_CALLBACK(&OnNameResponse), state);
    g_signal_connect(dialog, "destroy", G_CALLBACK(&OnDestroy), nullptr);
    g_open_dialog = dialog;
    gtk_widget_show_all(dialog);

    // The name without its extension is selected, ready to be typed over (all of a dot file's).
    const std::size_t dot = request.name.rfind('.');
    // A dot at the very start (".bashrc") counts as no extension, so the whole name is selected.
    const bool hasExtension = !request.whole && dot != std::string::npos && dot > 0;
    // GTK selects by characters, not bytes: in "résumé.pdf" the dot is byte 8 but character 6, so
    // 0..6 selects "résumé"; -1 selects to the end.
    const glong end = hasExtension ? g_utf8_pointer_to_offset(request.name.c_str(),
                                                              request.name.c_str() + dot)
                                   : -1;
    // Focus comes before the selection because an entry that takes focus may select all of its
    // text.
    gtk_widget_grab_focus(entry);
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, static_cast<gint>(end));
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace lumivane::ui
