/*
 * Builds a GTK menu from a tree of MenuEntry values and pops it up at the pointer, keeping at most
 * one menu on screen through g_open_menu. ShowPopupMenu first deactivates any open menu, then
 * fills a new one whose command items all share one MenuState holding the callback. The menu owns
 * that state and deletes it when the menu object is finalized. OnDeactivate forgets the menu and
 * puts off destroying it to an idle callback, so the activation GTK delivers after closing still
 * finds the menu and its state.
 */
#include "platform/ui/popup_menu.h"

#include <gtk/gtk.h>

namespace lumivane::ui {

namespace {

// Owned by the menu through its object data; every command item of the menu and of its submenus
// points here.
struct MenuState {
    std::function<void(int)> chosen;
};

GtkWidget* g_open_menu = nullptr;  // the menu on screen, if any

// The command comes from the item's own data, set in Fill; an empty callback is skipped.
void OnActivate(GtkMenuItem* item, gpointer data) {
    const int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "lumivane-command"));
    auto* state = static_cast<MenuState*>(data);
    if (state->chosen) {
        state->chosen(command);
    }
}

// Runs once from idle: destroys the menu, then drops the reference OnDeactivate took, so the menu
// and its MenuState can be freed.
gboolean DestroyMenu(gpointer menu) {
    gtk_widget_destroy(GTK_WIDGET(menu));
    g_object_unref(menu);
    return G_SOURCE_REMOVE;
}

void OnDeactivate(GtkMenuShell* menu, gpointer) {
    // Only the menu recorded as open is forgotten; a deactivate from any other menu leaves the
    // record alone.
    if (g_open_menu == GTK_WIDGET(menu)) {
        g_open_menu = nullptr;
    }
    // GTK activates the chosen item after the menu closes: destroy it once that is done.
    g_idle_add(&DestroyMenu, g_object_ref(menu));
}

// Recurses for popup entries and passes the same state down; separators and popups carry no
// command and connect no signal.
void Fill(GtkMenuShell* shell, const std::vector<MenuEntry>& entries, MenuState* state) {
    for (const MenuEntry& entry : entries) {
        GtkWidget* item = nullptr;
        switch (entry.kind) {
            case MenuEntry::Kind::kSeparator:
                item = gtk_separator_menu_item_new();
                break;
            case MenuEntry::Kind::kPopup: {
                item = gtk_menu_item_new_with_mnemonic(entry.text.c_str());
                GtkWidget* submenu = gtk_menu_new();
                Fill(GTK_MENU_SHELL(submenu), entry.children, state);
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
                break;
            }
            case MenuEntry::Kind::kCommand:
                item = gtk_menu_item_new_with_mnemonic(entry.text.c_str());
                g_object_set_data(G_OBJECT(item), "lumivane-command",
                                  GINT_TO_POINTER(entry.command));
                g_signal_connect(item, "activate", G_CALLBACK(&OnActivate), state);
                break;
        }
        gtk_menu_shell_append(shell, item);
    }
}

}  // namespace

void ShowPopupMenu(const std::vector<MenuEntry>& entries, std::function<void(int)> chosen) {
    if (g_open_menu != nullptr) {
        // Closes the old menu; its own OnDeactivate then clears the record and schedules its
        // destruction.
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(g_open_menu));
    }
    GtkWidget* menu = gtk_menu_new();
    auto* state = new MenuState{std::move(chosen)};
    g_object_set_data_full(G_OBJECT(menu), "lumivane-menu-state", state,
                           [](gpointer p) { delete static_cast<MenuState*>(p); });
    Fill(GTK_MENU_SHELL(menu), entries, state);
    gtk_widget_show_all(menu);
    g_signal_connect(menu, "deactivate", G_CALLBACK(&OnDeactivate), nullptr);
    g_open_menu = menu;

    // There is no GTK event behind the request: place the menu at the pointer on the root
    // window, where the wallpaper's own button event happened.
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkScreen* screen = nullptr;
    int x = 0, y = 0;
    // Also fills in the pointer's screen, whose root window the menu is placed against.
    gdk_device_get_position(pointer, &screen, &x, &y);
    // A 1x1 rectangle at the pointer. With these gravities the menu's top-left corner meets the
    // rectangle's bottom-right, so a pointer at (500, 300) puts the menu at about (501, 301).
    const GdkRectangle at{x, y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), gdk_screen_get_root_window(screen), &at,
                           GDK_GRAVITY_SOUTH_EAST, GDK_GRAVITY_NORTH_WEST, nullptr);
}

}  // namespace lumivane::ui
