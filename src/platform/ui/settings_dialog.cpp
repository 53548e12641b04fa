/*
 * Builds the settings window once, in the constructor; after that the window's widgets are only
 * relabelled, refilled and set by control number. Build creates each control through Add, which
 * names the widget by its number and files it in the controls map. Find looks numbers up there for
 * the Set methods, and ControlOf reads the number back from the widget's name inside the signal
 * handlers. User changes go through Report to the handler, except while SetItems or SetValue hold
 * the updating flag, so values the player sets are not echoed back. The slider handlers share the
 * dragging flag to tell drag steps from settled values.
 */
#include "platform/ui/settings_dialog.h"

#include <gtk/gtk.h>

#include <cmath>
#include <map>

#include "platform/system/diagnostics.h"

namespace lumivane::ui {

namespace {

// Border around the whole column of rows, the picture included, in pixels.
constexpr int kPictureMargin = 12;
// Widget names of the three tab pages, by page index; pages are not put in the controls map, so
// Find never returns them.
constexpr int kPageIds[] = {113, 114, 115};

// A control's number becomes its widget name, so 1016 becomes "1016", which ControlOf turns back
// into 1016.
void Name(GtkWidget* widget, int id) {
    gtk_widget_set_name(widget, std::to_string(id).c_str());
}

// Returns a new reference the caller must unref, or nullptr when the data is empty or cannot be
// decoded; both failures are diagnosed.
GdkPixbuf* DecodePicture(std::span<const std::uint8_t> png) {
    if (png.empty()) {
        Diagnose("the settings dialog's picture is missing");
        return nullptr;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* failure = nullptr;
    GdkPixbuf* picture = nullptr;
    // The decode needs both the write and the close to succeed, and the pixbuf is fetched only
    // after the close. A failed write skips the close here, so the else branch closes the loader.
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), &failure) &&
        gdk_pixbuf_loader_close(loader, &failure)) {
        picture = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf it hands out; this reference keeps the picture alive after
        // the loader is released below.
        g_object_ref(picture);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
        Diagnose(std::string("the settings dialog's picture cannot be decoded: ") +
                 (failure != nullptr ? failure->message : "unknown error"));
    }
    g_clear_error(&failure);
    g_object_unref(loader);
    return picture;
}

}  // namespace

// Holds the handler and the widgets behind one SettingsDialog. Its address is the user data of
// every signal handler, so it has to outlive the window.
struct SettingsDialog::Impl {
    ControlHandler on_control;
    GtkWidget* window = nullptr;
    GtkWidget* tabs = nullptr;
    std::array<GtkWidget*, 3> pages{};
    // Every number passed to Add maps to its widget; a number added twice keeps the later widget.
    std::map<int, GtkWidget*> controls;
    bool updating = false;
    bool dragging = false;  // the pointer holds the slider

    // Drops the report while updating is set or when no handler was given; buttons and check boxes
    // always report settled.
    void Report(int control, int value, bool settled = true) {
        if (!updating && on_control) {
            on_control(control, value, settled);
        }
    }
    // Rounds to the nearest whole number, halves away from zero: 42.4 gives 42, 42.5 gives 43.
    static int SliderValue(GtkRange* slider) {
        return static_cast<int>(std::lround(gtk_range_get_value(slider)));
    }

    // Reads the number back from the widget name set by Add; a name that is not a number gives 0.
    static int ControlOf(gpointer widget) {
        return std::atoi(gtk_widget_get_name(GTK_WIDGET(widget)));
    }
    static void OnToggled(GtkToggleButton* check, gpointer data) {
        static_cast<Impl*>(data)->Report(ControlOf(check),
                                         gtk_toggle_button_get_active(check) ? 1 : 0);
    }
    static void OnClicked(GtkButton* button, gpointer data) {
        static_cast<Impl*>(data)->Report(ControlOf(button), 0);
    }
    // Emptying a list in SetItems leaves index -1; this guard keeps -1 from ever being reported.
    static void OnChanged(GtkComboBox* list, gpointer data) {
        const int chosen = gtk_combo_box_get_active(list);
        if (chosen >= 0) {
            static_cast<Impl*>(data)->Report(ControlOf(list), chosen);
        }
    }
    // Keyboard and scroll changes arrive with dragging false and are settled at once.
    static void OnValueChanged(GtkRange* slider, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->Report(ControlOf(slider), SliderValue(slider), !self->dragging);
    }
    // A drag reports every step as not settled, and the value it ends on as settled.
    static gboolean OnSliderPressed(GtkWidget*, GdkEventButton*, gpointer data) {
        // Returning FALSE lets GTK go on handling the press, so the slider still moves.
        static_cast<Impl*>(data)->dragging = true;
        return FALSE;
    }
    static gboolean OnSliderReleased(GtkWidget* slider, GdkEventButton*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // A drag from 40 to 55 reports 41 to 55 unsettled through OnValueChanged, then 55 once
        // more here, settled; a release with no press seen reports nothing.
        if (self->dragging) {
            self->dragging = false;
            self->Report(ControlOf(slider), SliderValue(GTK_RANGE(slider)));
        }
        return FALSE;
    }
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        // The window is neither destroyed nor hidden here: the handler hears kHideButton, and the
        // window stays until Hide is called.
        static_cast<Impl*>(data)->Report(kHideButton, 0);
        return TRUE;  // kept for the next time it is shown
    }

    // Every control is built through here, so each can be found by its number and names itself in
    // its signals.
    GtkWidget* Add(GtkWidget* widget, int id) {
        Name(widget, id);
        controls[id] = widget;
        return widget;
    }
    // xalign 0 puts the text at the left, 0.5 centres it.
    GtkWidget* Label(int id, float xalign = 0.0f) {
        GtkWidget* label = Add(gtk_label_new(""), id);
        gtk_label_set_xalign(GTK_LABEL(label), xalign);
        return label;
    }
    // Check boxes, buttons and lists all start with empty text; SetText and SetItems fill them in.
    GtkWidget* Check(int id) {
        GtkWidget* check = Add(gtk_check_button_new_with_label(""), id);
        g_signal_connect(check, "toggled", G_CALLBACK(&Impl::OnToggled), this);
        return check;
    }
    GtkWidget* Button(int id) {
        GtkWidget* button = Add(gtk_button_new_with_label(""), id);
        g_signal_connect(button, "clicked", G_CALLBACK(&Impl::OnClicked), this);
        return button;
    }
    GtkWidget* List(int id) {
        GtkWidget* list = Add(gtk_combo_box_text_new(), id);
        g_signal_connect(list, "changed", G_CALLBACK(&Impl::OnChanged), this);
        return list;
    }
    // Appends a grid to the notebook with an empty tab label that SetTabTitles fills in. Index
    // must be 0 to 2, the three slots of pages.
    GtkWidget* Page(int index) {
        GtkWidget* page = gtk_grid_new();
        Name(page, kPageIds[index]);
        gtk_grid_set_row_spacing(GTK_GRID(page), 6);
        gtk_grid_set_column_spacing(GTK_GRID(page), 8);
        gtk_container_set_border_width(GTK_CONTAINER(page), 8);
        pages[static_cast<std::size_t>(index)] = page;
        gtk_notebook_append_page(GTK_NOTEBOOK(tabs), page, gtk_label_new(""));
        return page;
    }

    // The notebook is created before the three Page calls, because Page appends to it.
    void Build(std::span<const std::uint8_t> picture_png) {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_widget_set_name(window, "108");
        gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
        gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
        g_signal_connect(window, "delete-event", G_CALLBACK(&Impl::OnDelete), this);

        GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
        gtk_container_set_border_width(GTK_CONTAINER(rows), kPictureMargin);
        gtk_container_add(GTK_CONTAINER(window), rows);
        // Without a decodable picture the rows simply start with the columns.
        if (GdkPixbuf* picture = DecodePicture(picture_png)) {
            GtkWidget* image = gtk_image_new_from_pixbuf(picture);
            g_object_unref(picture);
            gtk_widget_set_halign(image, GTK_ALIGN_START);
            gtk_box_pack_start(GTK_BOX(rows), image, FALSE, FALSE, 0);
        }

        // Left: the tab pages and the two start-up check boxes; right: language and buttons.
        GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 14);
        gtk_box_pack_start(GTK_BOX(rows), columns, FALSE, FALSE, 0);
        GtkWidget* left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
        gtk_box_pack_start(GTK_BOX(columns), left, TRUE, TRUE, 0);
        tabs = Add(gtk_notebook_new(), kTabs);
        gtk_box_pack_start(GTK_BOX(left), tabs, FALSE, FALSE, 0);

        GtkWidget* animation = Page(0);
        gtk_grid_attach(GTK_GRID(animation), Label(kPriorityLabel), 0, 0, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), List(kPriorityList), 1, 0, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), Label(kPositionLabel), 0, 1, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), List(kPositionList), 1, 1, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), Label(kMonitorsLabel), 0, 2, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), List(kMonitorsList), 1, 2, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), Label(kBatteryLabel), 0, 3, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), List(kBatteryList), 1, 3, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), Label(kCpuLimitLabel), 0, 4, 1, 1);
        gtk_grid_attach(GTK_GRID(animation), List(kCpuLimitList), 1, 4, 1, 1);

        GtkWidget* icons = Page(1);
        gtk_grid_attach(GTK_GRID(icons), Check(kDesktopIconsCheck), 0, 0, 1, 1);
        gtk_grid_attach(GTK_GRID(icons), Check(kIconSmoothingCheck), 0, 1, 1, 1);

        GtkWidget* sound = Page(2);
        gtk_grid_attach(GTK_GRID(sound), Check(kMuteCheck), 0, 0, 2, 1);
        gtk_grid_attach(GTK_GRID(sound), Label(kVolumeLabel), 0, 1, 1, 1);
        // Range 0 to 100 in steps of 1.
        GtkWidget* slider =
            Add(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1), kVolumeSlider);
        gtk_scale_set_draw_value(GTK_SCALE(slider), FALSE);
        // Eleven marks: 0, 10, and so on up to 100.
        for (int mark = 0; mark <= 100; mark += 10) {
            gtk_scale_add_mark(GTK_SCALE(slider), mark, GTK_POS_BOTTOM, nullptr);
        }
        gtk_widget_set_size_request(slider, 130, -1);
        gtk_widget_set_hexpand(slider, TRUE);
        g_signal_connect(slider, "value-changed", G_CALLBACK(&Impl::OnValueChanged), this);
        // Press and release bracket a drag and set or clear the dragging flag that OnValueChanged
        // reads.
        g_signal_connect(slider, "button-press-event", G_CALLBACK(&Impl::OnSliderPressed), this);
        g_signal_connect(slider, "button-release-event", G_CALLBACK(&Impl::OnSliderReleased), this);
        gtk_grid_attach(GTK_GRID(sound), slider, 1, 1, 1, 1);
        gtk_grid_attach(GTK_GRID(sound), Check(kPauseMusicCheck), 0, 2, 2, 1);

        // These two check boxes sit below the notebook, outside the tab pages.
        gtk_box_pack_start(GTK_BOX(left), Check(kNotAtStartupCheck), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(left), Check(kAutostartCheck), FALSE, FALSE, 0);

        GtkWidget* right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
        gtk_widget_set_valign(right, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(columns), right, FALSE, FALSE, 0);
        GtkWidget* language = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_box_pack_start(GTK_BOX(language), Label(kLanguageLabel), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(language), List(kLanguageList), TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(right), language, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(right), Button(kMoreWallpapersButton), FALSE, FALSE, 4);
        gtk_box_pack_start(GTK_BOX(right), Button(kFaqButton), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(right), Button(kHideButton), FALSE, FALSE, 4);

        gtk_box_pack_start(GTK_BOX(rows), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE,
                           FALSE, 0);
        GtkWidget* notice = Label(kNoticeLabel, 0.5f);
        gtk_label_set_justify(GTK_LABEL(notice), GTK_JUSTIFY_CENTER);
        gtk_label_set_line_wrap(GTK_LABEL(notice), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(notice), 60);
        gtk_box_pack_start(GTK_BOX(rows), notice, FALSE, FALSE, 0);

        // Only the contents are shown, not the window itself, so the dialog stays hidden until
        // Show.
        gtk_widget_show_all(rows);
    }

    // Unknown numbers give nullptr, and each Set method then does nothing.
    GtkWidget* Find(int control) const {
        const auto found = controls.find(control);
        return found != controls.end() ? found->second : nullptr;
    }
};

// The Impl lives on the heap before Build runs, so the address Build hands to the signals stays
// fixed.
SettingsDialog::SettingsDialog(std::span<const std::uint8_t> picture_png, ControlHandler on_control)
    : impl_(std::make_unique<Impl>()) {
    impl_->on_control = std::move(on_control);
    impl_->Build(picture_png);
}

SettingsDialog::~SettingsDialog() {
    // Destroying the window, and its children with it, before impl_ is freed means no signal
    // reaches a freed Impl.
    gtk_widget_destroy(impl_->window);
}

void SettingsDialog::SetTitle(const std::string& title) {
    gtk_window_set_title(GTK_WINDOW(impl_->window), title.c_str());
}

void SettingsDialog::SetText(int control, const std::string& text) {
    GtkWidget* widget = impl_->Find(control);
    if (widget == nullptr) {
        return;
    }
    // Lists, the slider and the notebook are none of these kinds and keep their text.
    if (GTK_IS_LABEL(widget)) {
        gtk_label_set_text(GTK_LABEL(widget), text.c_str());
    } else if (GTK_IS_BUTTON(widget)) {  // check boxes too
        gtk_button_set_label(GTK_BUTTON(widget), text.c_str());
    }
}

void SettingsDialog::SetTabTitles(const std::array<std::string, 3>& titles) {
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Replaces the label of each page in place, so the chosen page is unchanged.
        gtk_notebook_set_tab_label_text(GTK_NOTEBOOK(impl_->tabs), impl_->pages[i],
                                        titles[i].c_str());
    }
}

void SettingsDialog::SetItems(int control, const std::vector<std::string>& items, int selected) {
    GtkWidget* widget = impl_->Find(control);
    // Anything but a text list, or an unknown number, is ignored.
    if (widget == nullptr || !GTK_IS_COMBO_BOX_TEXT(widget)) {
        return;
    }
    impl_->updating = true;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
    for (const std::string& item : items) {
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), item.c_str());
    }
    // A selected index of -1 leaves no entry chosen.
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget), selected);
    impl_->updating = false;
}

void SettingsDialog::SetValue(int control, int value) {
    GtkWidget* widget = impl_->Find(control);
    if (widget == nullptr) {
        return;
    }
    impl_->updating = true;
    // Check boxes, lists and the slider are told apart by widget type; other widgets are left as
    // they are.
    if (GTK_IS_TOGGLE_BUTTON(widget)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), value != 0);
    } else if (GTK_IS_COMBO_BOX(widget)) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(widget), value);
    } else if (GTK_IS_RANGE(widget)) {
        // GTK keeps the value within the slider's range of 0 to 100.
        gtk_range_set_value(GTK_RANGE(widget), value);
    }
    impl_->updating = false;
}

void SettingsDialog::SetEnabled(int control, bool enabled) {
    if (GtkWidget* widget = impl_->Find(control)) {
        // A disabled control stops taking input and is drawn greyed out.
        gtk_widget_set_sensitive(widget, enabled ? TRUE : FALSE);
    }
}

void SettingsDialog::Show() {
    // Also shows a window that was hidden.
    gtk_window_present(GTK_WINDOW(impl_->window));
}

void SettingsDialog::Hide() {
    gtk_widget_hide(impl_->window);
}

bool SettingsDialog::visible() const {
    // Closing the window leaves this true, because OnDelete keeps it on screen until Hide.
    return gtk_widget_get_visible(impl_->window) != FALSE;
}

}  // namespace lumivane::ui
