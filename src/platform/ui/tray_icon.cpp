#include "platform/ui/tray_icon.h"

// GtkStatusIcon, the XEmbed tray icon, is deprecated in GTK 3 but is what XEmbed trays show.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <map>

#include "platform/system/diagnostics.h"

namespace lumivane::ui {

namespace {

// The indicator with the XEmbed fallback of its base class, plus a tooltip (the base's
// status icon has none) and a note of where the icon went.
struct LumivaneIndicator {
    AppIndicator parent;
    TrayIcon::Impl* impl;
};
struct LumivaneIndicatorClass {
    AppIndicatorClass parent_class;
};

AppIndicatorClass* base_class = nullptr;

GtkStatusIcon* Fallback(AppIndicator* indicator);
void Unfallback(AppIndicator* indicator, GtkStatusIcon* icon);

void IndicatorClassInit(gpointer klass, gpointer) {
    base_class = static_cast<AppIndicatorClass*>(g_type_class_peek_parent(klass));
    auto* own = static_cast<AppIndicatorClass*>(klass);
    own->fallback = &Fallback;
    own->unfallback = &Unfallback;
}

GType IndicatorType() {
    static const GType type = g_type_register_static_simple(
        app_indicator_get_type(), "LumivaneIndicator", sizeof(LumivaneIndicatorClass),
        &IndicatorClassInit, sizeof(LumivaneIndicator), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

// Whether an XEmbed system tray owns its selection on GTK's display.
bool XEmbedTrayPresent() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return false;
    }
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
    return XGetSelectionOwner(x, XInternAtom(x, selection.c_str(), False)) != None;
}

constexpr char kCommandKey[] = "lumivane-command";

// Puts dir on GTK's icon theme search path unless it is there. The indicator's XEmbed fallback
// adds its theme folder itself, but its search for the folder reads past the end of the path
// list when the folder is not on it yet; with the folder (and its canonical form, which the
// indicator uses inside a snap) already there, the search ends in bounds.
void AddIconSearchPath(const std::filesystem::path& dir) {
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    std::error_code ignored;
    for (const std::filesystem::path& path : {dir, std::filesystem::canonical(dir, ignored)}) {
        if (path.empty()) {
            continue;
        }
        gchar** list = nullptr;
        gint count = 0;
        gtk_icon_theme_get_search_path(theme, &list, &count);
        bool present = false;
        for (gint i = 0; i < count && !present; ++i) {
            present = path == list[i];
        }
        g_strfreev(list);
        if (!present) {
            gtk_icon_theme_append_search_path(theme, path.c_str());
        }
    }
}

}  // namespace

struct TrayIcon::Impl {
    CommandHandler on_command;
    AppIndicator* indicator = nullptr;
    GtkWidget* menu = nullptr;  // our own reference, so that an old menu can be destroyed
    std::map<int, GtkWidget*> items;
    std::map<int, bool> checked;
    std::map<int, bool> enabled;
    std::string title;
    GtkStatusIcon* status_icon = nullptr;  // the fallback's, while there is one
    std::filesystem::path icon_file;       // the icon, drawn at any size
    bool connected = false;
    bool updating = false;

    static void OnActivate(GtkMenuItem* item, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        if (impl->updating) {
            return;
        }
        const int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kCommandKey));
        // GTK has flipped the check mark already; the player decides what it shows.
        if (GTK_IS_CHECK_MENU_ITEM(item)) {
            impl->ApplyCheck(command);
        }
        if (impl->on_command) {
            impl->on_command(command);
        }
    }

    static void OnConnectionChanged(AppIndicator*, gboolean connected, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        if (impl->connected && connected == FALSE) {
            Diagnose("the tray's StatusNotifierWatcher went away; looking for an XEmbed tray");
        }
        impl->connected = connected != FALSE;
    }

    void ApplyCheck(int command) {
        const auto item = items.find(command);
        if (item != items.end() && GTK_IS_CHECK_MENU_ITEM(item->second)) {
            updating = true;
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item->second),
                                           checked[command] ? TRUE : FALSE);
            updating = false;
        }
    }

    GtkWidget* Build(const std::vector<MenuEntry>& entries) {
        GtkWidget* shell = gtk_menu_new();
        for (const MenuEntry& entry : entries) {
            GtkWidget* item = nullptr;
            switch (entry.kind) {
                case MenuEntry::Kind::kSeparator:
                    item = gtk_separator_menu_item_new();
                    break;
                case MenuEntry::Kind::kPopup:
                    item = gtk_menu_item_new_with_label(entry.text.c_str());
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), Build(entry.children));
                    break;
                case MenuEntry::Kind::kCommand:
                    if (entry.check == MenuCheck::kNone) {
                        item = gtk_menu_item_new_with_label(entry.text.c_str());
                    } else {
                        item = gtk_check_menu_item_new_with_label(entry.text.c_str());
                        gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item),
                                                              entry.check == MenuCheck::kRadio);
                    }
                    g_object_set_data(G_OBJECT(item), kCommandKey, GINT_TO_POINTER(entry.command));
                    g_signal_connect(item, "activate", G_CALLBACK(&Impl::OnActivate), this);
                    items[entry.command] = item;
                    break;
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
            gtk_widget_show(item);
        }
        return shell;
    }

    void DestroyMenu() {
        if (menu != nullptr) {
            gtk_widget_destroy(menu);
            g_object_unref(menu);
            menu = nullptr;
        }
    }
};

namespace {

TrayIcon::Impl* ImplOf(AppIndicator* indicator) {
    return reinterpret_cast<LumivaneIndicator*>(indicator)->impl;
}

// An XEmbed tray gives its slots the size it likes (often not a size of the icon theme's
// folders) and the status icon then finds no picture by name and paints nothing: the icon is
// drawn from its scalable file at exactly that size instead.
gboolean PaintAtSize(GtkStatusIcon* icon, gint size, gpointer data) {
    const auto* impl = static_cast<TrayIcon::Impl*>(data);
    if (size <= 0) {
        return FALSE;
    }
    GError* error = nullptr;
    GdkPixbuf* picture =
        gdk_pixbuf_new_from_file_at_size(impl->icon_file.c_str(), size, size, &error);
    if (picture == nullptr) {
        Diagnose("the tray icon cannot be drawn from " + impl->icon_file.string() + ": " +
                 error->message);
        g_error_free(error);
        return FALSE;
    }
    gtk_status_icon_set_from_pixbuf(icon, picture);
    g_object_unref(picture);
    return TRUE;
}

GtkStatusIcon* Fallback(AppIndicator* indicator) {
    // XEmbed trays exist only on X11. Elsewhere (Wayland) a status icon has no window of its
    // own and GTK complains about it, so there is no fallback icon: the indicator waits for a
    // StatusNotifierWatcher instead.
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        Diagnose(
            "no tray on this desktop yet: no StatusNotifierWatcher on the session bus (panels "
            "such as waybar or KDE's show one); the tray icon appears when one starts, and "
            "`lumivane --settings` opens the settings meanwhile");
        return nullptr;
    }
    GtkStatusIcon* icon = base_class->fallback(indicator);
    if (TrayIcon::Impl* impl = ImplOf(indicator)) {
        impl->status_icon = icon;
        gtk_status_icon_set_tooltip_text(icon, impl->title.c_str());
        g_signal_connect(icon, "size-changed", G_CALLBACK(&PaintAtSize), impl);
    }
    if (!XEmbedTrayPresent()) {
        Diagnose(
            "no tray on this desktop: no StatusNotifierWatcher on the session bus and no XEmbed "
            "system tray on the display; the tray icon appears when one starts, and "
            "`lumivane --settings` opens the settings meanwhile");
    }
    return icon;
}

void Unfallback(AppIndicator* indicator, GtkStatusIcon* icon) {
    if (TrayIcon::Impl* impl = ImplOf(indicator)) {
        impl->status_icon = nullptr;
    }
    base_class->unfallback(indicator, icon);
}

}  // namespace

TrayIcon::TrayIcon(const std::string& name, const std::filesystem::path& icon_dir,
                   CommandHandler on_command)
    : impl_(std::make_unique<Impl>()) {
    impl_->on_command = std::move(on_command);
    impl_->icon_file = icon_dir / "hicolor" / "scalable" / "apps" / (name + ".svg");
    AddIconSearchPath(icon_dir);
    impl_->indicator = static_cast<AppIndicator*>(
        g_object_new(IndicatorType(), "id", name.c_str(), "category", "ApplicationStatus",
                     "icon-theme-path", icon_dir.c_str(), "icon-name", name.c_str(), nullptr));
    reinterpret_cast<LumivaneIndicator*>(impl_->indicator)->impl = impl_.get();
    g_signal_connect(impl_->indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED,
                     G_CALLBACK(&Impl::OnConnectionChanged), impl_.get());
    app_indicator_set_status(impl_->indicator, APP_INDICATOR_STATUS_ACTIVE);
}

TrayIcon::~TrayIcon() {
    // The indicator goes first: it lets go of the fallback icon and the menu.
    reinterpret_cast<LumivaneIndicator*>(impl_->indicator)->impl = nullptr;
    g_signal_handlers_disconnect_by_data(impl_->indicator, impl_.get());
    g_object_unref(impl_->indicator);
    impl_->DestroyMenu();
}

void TrayIcon::SetTitle(const std::string& title) {
    impl_->title = title;
    app_indicator_set_title(impl_->indicator, title.c_str());
    if (impl_->status_icon != nullptr) {
        gtk_status_icon_set_tooltip_text(impl_->status_icon, title.c_str());
    }
}

void TrayIcon::SetMenu(const std::vector<MenuEntry>& menu) {
    impl_->items.clear();
    GtkWidget* built = impl_->Build(menu);
    g_object_ref_sink(built);
    for (const auto& [command, on] : impl_->checked) {
        impl_->ApplyCheck(command);
    }
    for (const auto& [command, on] : impl_->enabled) {
        if (const auto item = impl_->items.find(command); item != impl_->items.end()) {
            gtk_widget_set_sensitive(item->second, on ? TRUE : FALSE);
        }
    }
    app_indicator_set_menu(impl_->indicator, GTK_MENU(built));
    impl_->DestroyMenu();
    impl_->menu = built;
}

void TrayIcon::SetChecked(int command, bool checked) {
    impl_->checked[command] = checked;
    impl_->ApplyCheck(command);
}

void TrayIcon::SetEnabled(int command, bool enabled) {
    impl_->enabled[command] = enabled;
    if (const auto item = impl_->items.find(command); item != impl_->items.end()) {
        gtk_widget_set_sensitive(item->second, enabled ? TRUE : FALSE);
    }
}

void TrayIcon::SetVisible(bool visible) {
    app_indicator_set_status(impl_->indicator,
                             visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
}

TrayIcon::Host TrayIcon::host() const {
    if (impl_->connected) {
        return Host::kStatusNotifier;
    }
    if (impl_->status_icon != nullptr && gtk_status_icon_is_embedded(impl_->status_icon)) {
        return Host::kXEmbed;
    }
    return Host::kNone;
}

}  // namespace lumivane::ui
