// The player's tray icon, menu and settings dialog on a private desktop: an Xvfb server, a
// session bus, a StatusNotifierWatcher and a notification server of the test's own. The menu
// is driven the way a tray host drives it (com.canonical.dbusmenu over the bus), the dialog
// through its widgets; what counts is what reaches the settings file and the running player.

#include "app/player_ui.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <fstream>

#include "app/settings.h"
#include "app/ui_texts.h"
#include "platform/system/config_paths.h"
#include "platform/system/diagnostics.h"
#include "platform/system/key_file_settings.h"
#include "platform/ui/settings_dialog.h"
#include "temp_config_home.h"
#include "ui_desktop.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using test::DesktopServices;
using test::MenuNode;
using test::Pump;
using test::PumpUntil;
using test::TrayHostView;

// Passed to Operate in place of a list entry or slider position to mean a button click; no case
// uses -1 as an entry or position.
constexpr int kClick = -1;

// Depth-first search of a widget tree for the first widget whose name equals the given text, in
// child order, or nullptr. Controls are looked up this way by their number written as decimal
// text.
GtkWidget* FindNamed(GtkWidget* widget, const std::string& name) {
    if (name == gtk_widget_get_name(widget)) {
        return widget;
    }
    GtkWidget* found = nullptr;
    // The loop stops as soon as one child's subtree has the match. The list from
    // gtk_container_get_children is freed, but the widgets in it are not unreferenced.
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
            found = FindNamed(GTK_WIDGET(child->data), name);
        }
        g_list_free(children);
    }
    return found;
}

// Fixture that starts its own tray watcher and notification server on the shared desktop's bus and
// builds a PlayerUi over a new Settings. Every player control it hands over is recorded as a text
// event, so a test can compare what the player was told with what reached the settings file.
class PlayerUiTest : public TempConfigHome {
  protected:
    // The desktop is shared by the whole run through UiDesktop::Get, so an error there fails every
    // test at once. Diagnostics start off, giving stderr checks a known state.
    void SetUp() override {
        TempConfigHome::SetUp();
        test::UiDesktop& desktop = test::UiDesktop::Get();
        ASSERT_EQ(desktop.error(), "");
        bus_ = desktop.bus_address();
        SetDiagnostics(false);
    }
    // The interface is reset before the services it talks to over the bus and before the Settings
    // it was built over. Diagnostics go back off because some tests turn them on.
    void TearDown() override {
        ui_.reset();
        services_.reset();
        settings_.reset();
        SetDiagnostics(false);
        TempConfigHome::TearDown();
    }

    // Options choose which services are missing or silent. An error fails the test through ASSERT,
    // which in a void helper only returns from the helper itself.
    void StartServices(DesktopServices::Options options = {}) {
        services_ = std::make_unique<DesktopServices>(bus_, options);
        ASSERT_EQ(services_->error(), "");
    }

    // Each control becomes a log line, e.g. set_frame_interval(10) logs "interval 10", so tests
    // compare calls as strings in the order they came.
    PlayerControls Controls() {
        PlayerControls controls;
        controls.set_picture_position = [this](int p) { Log("picture " + std::to_string(p)); };
        controls.set_frame_interval = [this](int ms) { Log("interval " + std::to_string(ms)); };
        controls.set_monitors = [this](int mode) { Log("monitors " + std::to_string(mode)); };
        controls.replan = [this] { Log("replan"); };
        controls.apply_sound = [this](int volume, bool mute) {
            Log("sound " + std::to_string(volume) + (mute ? " muted" : " unmuted"));
        };
        controls.set_icon_smoothing = [this](bool on) {
            Log(on ? "smoothing on" : "smoothing off");
        };
        controls.quit = [this] { Log("quit"); };
        // The desktop icon pair is set only when icon_view_ is true. Without it the menu entry and
        // the dialog's check box are shown disabled, as two tests expect.
        if (icon_view_) {
            // The view's state lives in icons_shown_, so reading it back gives whatever the last
            // show_desktop_icons call set.
            controls.desktop_icons_shown = [this] { return icons_shown_; };
            controls.show_desktop_icons = [this](bool shown) {
                icons_shown_ = shown;
                Log(shown ? "icons shown" : "icons hidden");
            };
        }
        return controls;
    }

    // A new Settings is made on each start, so a restarted interface works from what the previous
    // one stored in the file. texts stays null unless a test passes its own tables, and pages come
    // from pages_dir_, which is empty unless a test sets it.
    PlayerUi& StartUi(const UiTexts* texts = nullptr) {
        settings_ = std::make_unique<Settings>();
        PlayerUiOptions options;
        options.texts = texts;
        options.icon_dir = home_ / "icons";
        options.pages_dir = pages_dir_;
        ui_ = std::make_unique<PlayerUi>(*settings_, Controls(), options);
        return *ui_;
    }

    void Log(const std::string& event) { events_.push_back(event); }
    // Hands back the events so far and empties the list, so each check sees only what happened
    // since the last one.
    std::vector<std::string> TakeEvents() { return std::exchange(events_, {}); }

    // Reads the settings file itself, in section "Settings", not the Settings object, so a value
    // here proves it was written. An empty optional means no readable value.
    std::optional<int> Stored(const char* name) const {
        return KeyFileSettings(SettingsFilePath(), "Settings").ReadInt(name);
    }

    // The registered item, once the icon has registered with the test's watcher.
    std::optional<test::RegisteredItem> WaitForItem() {
        // Pumps the main loop until the watcher holds an item or PumpUntil gives up. If several
        // items registered, the newest is taken.
        if (!PumpUntil([&] { return !services_->items().empty(); })) {
            return std::nullopt;
        }
        return services_->items().back();
    }

    // Finds the settings dialog among the top-level windows by its widget name "108". If several
    // carry that name, the last in the list wins. Returns nullptr once the dialog is destroyed.
    static GtkWidget* Dialog() {
        GtkWidget* dialog = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* window = windows; window != nullptr; window = window->next) {
            if (std::string("108") == gtk_widget_get_name(GTK_WIDGET(window->data))) {
                dialog = GTK_WIDGET(window->data);
            }
        }
        g_list_free(windows);
        return dialog;
    }
    // A control by its number inside the dialog, or nullptr when there is no dialog or no such
    // control.
    static GtkWidget* Widget(int control) {
        GtkWidget* dialog = Dialog();
        return dialog != nullptr ? FindNamed(dialog, std::to_string(control)) : nullptr;
    }
    // Existence and visibility both count, so a hidden dialog reads as not shown.
    static bool DialogShown() { return Dialog() != nullptr && gtk_widget_get_visible(Dialog()); }

    // What a user does to a control: a click, or choosing an entry or a slider position.
    static void Operate(int control, int value) {
        // The ASSERT only returns from Operate; the calling test carries on and fails on its next
        // check.
        GtkWidget* widget = Widget(control);
        ASSERT_NE(widget, nullptr) << "no control " << control;
        // The widget's type picks the action. kClick clicks it, a combo box gets that entry, and
        // anything else is taken as a GtkRange set to that position. Each emits the widget's own
        // change signal, as a user's action would.
        if (value == kClick) {
            gtk_button_clicked(GTK_BUTTON(widget));
        } else if (GTK_IS_COMBO_BOX(widget)) {
            gtk_combo_box_set_active(GTK_COMBO_BOX(widget), value);
        } else {
            gtk_range_set_value(GTK_RANGE(widget), value);
        }
        // The 20 ms pump lets handlers that go through the main loop run before the test reads the
        // file or the events.
        Pump(20ms);
    }
    // Labels give their text, and anything else is read as a button label, which covers check
    // boxes. A missing control returns a text naming it, so a failed comparison says which control
    // is absent instead of crashing.
    static std::string WidgetText(int control) {
        GtkWidget* widget = Widget(control);
        if (widget == nullptr) {
            return "(no control " + std::to_string(control) + ")";
        }
        return GTK_IS_LABEL(widget) ? gtk_label_get_text(GTK_LABEL(widget))
                                    : gtk_button_get_label(GTK_BUTTON(widget));
    }
    // Check boxes are toggle buttons; GTK's TRUE/FALSE becomes a bool.
    static bool Checked(int control) {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget(control))) != FALSE;
    }
    // The active entry's index, or -1 when no entry is active.
    static int Chosen(int control) {
        return gtk_combo_box_get_active(GTK_COMBO_BOX(Widget(control)));
    }

    // The desktop's session bus address, given to the services and to each TrayHostView.
    std::string bus_;
    std::unique_ptr<DesktopServices> services_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<PlayerUi> ui_;
    std::vector<std::string> events_;
    // Empty unless a test sets it before StartUi.
    std::filesystem::path pages_dir_;
    // Read only when Controls() builds the controls, so it must be set before StartUi.
    bool icon_view_ = false;
    // Starts true, which the menu's first layout shows as toggle state 1.
    bool icons_shown_ = true;
};

// The side of a square picture. Returns 0 when the file cannot be read and -1 when it is not
// square, so one equality check covers presence, squareness and size.
int PngSize(const std::filesystem::path& file) {
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
    if (picture == nullptr) {
        return 0;
    }
    const int width = gdk_pixbuf_get_width(picture);
    const int height = gdk_pixbuf_get_height(picture);
    g_object_unref(picture);
    return width == height ? width : -1;
}

TEST_F(PlayerUiTest, IconRegistersWithTheTrayHostAndItsMenuSetsThePicturePosition) {
    StartServices();
    StartUi();
    const auto item = WaitForItem();
    ASSERT_TRUE(item) << "the icon never registered with the StatusNotifierWatcher";
    TrayHostView host(bus_, *item);

    EXPECT_EQ(host.ItemProperty("Title"), "Lumivane");
    EXPECT_EQ(host.ItemProperty("IconName"), "lumivane");
    const std::filesystem::path theme = host.ItemProperty("IconThemePath");
    // Each of the five sizes must exist under the theme path's hicolor tree as a square PNG of
    // that size, e.g. 22x22/apps/lumivane.png at 22 pixels.
    for (int size : {16, 22, 24, 32, 48}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(theme / "hicolor" / folder / "apps" / "lumivane.png"), size);
    }

    // Starting the interface sends exactly one notification, and its icon must be a 48-pixel PNG.
    ASSERT_TRUE(PumpUntil([&] { return !services_->notifications().empty(); }));
    const std::vector<test::ShownNotification> shown = services_->notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].summary, "Lumivane");
    EXPECT_EQ(shown[0].body, "Lumivane is running");
    EXPECT_EQ(PngSize(shown[0].icon), 48);

    MenuNode menu = host.Layout();
    EXPECT_EQ(menu.ChildLabels(),
              (std::vector<std::string>{"Settings…", "Icons", "Picture position", "Monitors",
                                        "On battery", "Pause music when hidden", "Exit", "-",
                                        "Get more wallpapers"}));
    // Find takes the labels from the top menu down. Fit is asserted first so that reading its
    // toggle_state below does not dereference null.
    ASSERT_NE(menu.Find({"Picture position", "Fit"}), nullptr);
    EXPECT_EQ(menu.Find({"Picture position", "Fill"})->toggle_state, 1) << "the default";
    EXPECT_EQ(menu.Find({"Picture position", "Fill"})->toggle_type, "radio");
    EXPECT_EQ(menu.Find({"Picture position", "Fit"})->toggle_state, 0);
    EXPECT_FALSE(menu.Find({"Icons", "Show desktop icons"})->enabled)
        << "no desktop icon view yet: shown disabled";
    EXPECT_EQ(menu.Find({"Icons", "Icon smoothing"})->toggle_state, 0);

    // One click must reach three places: the player control, the settings file and the dialog's
    // position list.
    ASSERT_TRUE(host.Click(menu.Find({"Picture position", "Fit"})->id));
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"picture 1"}) << "the running scene";
    EXPECT_EQ(Stored("PicPos"), 1) << "the settings file";
    EXPECT_EQ(Chosen(ui::kPositionList), 1) << "the dialog's list";
    // Layout returns a MenuNode by value, so the toggle states are read from a fresh layout after
    // the click.
    menu = host.Layout();
    EXPECT_EQ(menu.Find({"Picture position", "Fit"})->toggle_state, 1);
    EXPECT_EQ(menu.Find({"Picture position", "Fill"})->toggle_state, 0);
}

TEST_F(PlayerUiTest, SuspendHidesTheIconAndResumeShowsItWithItsNotification) {
    StartServices();
    StartUi();
    const auto item = WaitForItem();
    ASSERT_TRUE(item);
    TrayHostView host(bus_, *item);
    EXPECT_EQ(host.ItemProperty("Status"), "Active");
    // Hiding sets the item's Status to Passive; the item stays registered and its properties can
    // still be read.
    ui_->SetTrayIconVisible(false);
    EXPECT_EQ(host.ItemProperty("Status"), "Passive");
    // The count stays at one until the icon is shown again, and showing it adds a second
    // notification.
    EXPECT_TRUE(PumpUntil([&] { return services_->notifications().size() == 1u; }));
    ui_->SetTrayIconVisible(true);
    EXPECT_EQ(host.ItemProperty("Status"), "Active");
    EXPECT_TRUE(PumpUntil([&] { return services_->notifications().size() == 2u; }))
        << "shown again, as when the icon was added";
}

// A notification server that takes the notification and never answers holds up neither the
// start nor a resume (a waiting call would give up only after D-Bus's 25 s per notification).
TEST_F(PlayerUiTest, AStuckNotificationServerHoldsUpNeitherStartNorResume) {
    StartServices({.answer_notifications = false});
    // Timed from before StartUi to after the resume. Neither call may wait for a reply the server
    // never sends.
    const auto start = std::chrono::steady_clock::now();
    StartUi();
    ui_->SetTrayIconVisible(false);
    ui_->SetTrayIconVisible(true);
    const auto took = std::chrono::steady_clock::now() - start;
    // The server still records both notifications; it just never replies.
    EXPECT_TRUE(PumpUntil([&] { return services_->notifications().size() == 2u; }))
        << "both notifications were sent";
    EXPECT_LT(took, 20s) << "the interface waited for the notification server";
}

TEST_F(PlayerUiTest, MenuCommandsActAtOnce) {
    // Show dialog=0 keeps the dialog closed at start, so opening it can be credited to the
    // Settings… entry.
    WriteText(SettingsFilePath(), "[Settings]\nShow dialog=0\n");
    StartServices();
    StartUi();
    const auto item = WaitForItem();
    ASSERT_TRUE(item);
    TrayHostView host(bus_, *item);
    ASSERT_FALSE(DialogShown());

    const struct {
        std::vector<std::string> entry;
        std::vector<std::string> events;
    } kCases[] = {
        // Only the icon filter and its check box change.
        {{"Icons", "Icon smoothing"}, {"smoothing on"}},
        {{"Icons", "Icon smoothing"}, {"smoothing off"}},
        {{"Picture position", "Stretch"}, {"picture 0"}},
        {{"Settings…"}, {}},
        {{"Exit"}, {"quit"}},
    };
    // Cases run in order and share state. The second smoothing click turns off what the first
    // turned on, and Exit only logs "quit" because quit is a test control.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.entry.back());
        // The layout is fetched per case because each click may change toggle states.
        const MenuNode menu = host.Layout();
        const MenuNode* entry = menu.Find(c.entry);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(host.Click(entry->id));
        // For cases expecting no event PumpUntil returns at once. The extra 50 ms lets an
        // unexpected event arrive so the comparison catches it.
        PumpUntil([&] { return events_.size() >= c.events.size(); });
        Pump(50ms);
        EXPECT_EQ(TakeEvents(), c.events);
        // For the smoothing cases, the file, the dialog's check box and the menu's toggle all
        // follow the one click.
        if (c.entry.back() == "Icon smoothing") {
            const bool on = c.events[0] == "smoothing on";
            EXPECT_EQ(Stored("Icon smoothing"), on ? 1 : 0);
            EXPECT_EQ(Checked(ui::kIconSmoothingCheck), on);
            EXPECT_EQ(host.Layout().Find(c.entry)->toggle_state, on ? 1 : 0);
        }
        if (c.entry.back() == "Settings…") {
            EXPECT_TRUE(PumpUntil([] { return DialogShown(); }));
        }
    }
    // Stretch is the last position chosen, so both the file and the dialog's list end at 0.
    EXPECT_EQ(Stored("PicPos"), 0);
    EXPECT_EQ(Chosen(ui::kPositionList), 0);
}

TEST_F(PlayerUiTest, ShowDesktopIconsFollowsTheIconViewWhenThereIsOne) {
    // Set before StartUi, because Controls() adds the icon-view controls only when this is true.
    icon_view_ = true;
    StartServices();
    StartUi();
    const auto item = WaitForItem();
    ASSERT_TRUE(item);
    TrayHostView host(bus_, *item);
    const MenuNode* entry = nullptr;
    MenuNode menu = host.Layout();
    // The entry is enabled and checked because a view is present and icons_shown_ starts true; the
    // dialog's check box is sensitive too.
    ASSERT_NE(entry = menu.Find({"Icons", "Show desktop icons"}), nullptr);
    EXPECT_TRUE(entry->enabled);
    EXPECT_EQ(entry->toggle_state, 1);
    EXPECT_TRUE(gtk_widget_get_sensitive(Widget(ui::kDesktopIconsCheck)));

    // The menu and the dialog drive the same state both ways: a menu click unchecks the box, and a
    // box click checks the menu entry again.
    ASSERT_TRUE(host.Click(entry->id));
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"icons hidden"});
    EXPECT_FALSE(Checked(ui::kDesktopIconsCheck));
    Operate(ui::kDesktopIconsCheck, kClick);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"icons shown"});
    EXPECT_EQ(host.Layout().Find({"Icons", "Show desktop icons"})->toggle_state, 1);
}

TEST_F(PlayerUiTest, EveryDialogControlActsAtOnce) {
    StartServices();
    StartUi();
    // No settings file is written first, so a new user's defaults apply and the dialog opens on
    // its own.
    ASSERT_TRUE(DialogShown()) << "\"Show dialog\" is 1 for a new user";
    EXPECT_FALSE(gtk_widget_get_sensitive(Widget(ui::kDesktopIconsCheck)))
        << "no desktop icon view yet: shown disabled";
    const struct {
        const char* what;
        int control;
        int value;  // kClick, a list entry or a slider position
        const char* key;
        int stored;
        std::vector<std::string> events;
    } kCases[] = {
        {"unmute", ui::kMuteCheck, kClick, "Mute", 0, {"sound 100 unmuted"}},
        {"volume", ui::kVolumeSlider, 40, "Sound Volume", 40, {"sound 40 unmuted"}},
        {"mute", ui::kMuteCheck, kClick, "Mute", 1, {"sound 40 muted"}},
        {"priority high", ui::kPriorityList, 0, "Sleep time", 0, {"interval 10"}},
        {"priority low", ui::kPriorityList, 2, "Sleep time", 2, {"interval 60"}},
        {"stretch", ui::kPositionList, 0, "PicPos", 0, {"picture 0"}},
        {"fit", ui::kPositionList, 1, "PicPos", 1, {"picture 1"}},
        {"icon smoothing", ui::kIconSmoothingCheck, kClick, "Icon smoothing", 1, {"smoothing on"}},
        {"span", ui::kMonitorsList, 0, "Monitors", 0, {"monitors 0"}},
        {"primary only", ui::kMonitorsList, 2, "Monitors", 2, {"monitors 2"}},
        {"pause on battery", ui::kBatteryList, 2, "On battery", 2, {"replan"}},
        {"music plays on", ui::kPauseMusicCheck, kClick, "Pause music", 0, {"replan"}},
        {"a quarter of a core", ui::kCpuLimitList, 1, "CPU limit", 1, {"replan"}},
        {"not at startup", ui::kNotAtStartupCheck, kClick, "Show dialog", 0, {}},
        {"at startup again", ui::kNotAtStartupCheck, kClick, "Show dialog", 1, {}},
    };
    // Rows depend on their order. The first unmutes and reports "sound 100 unmuted", so the
    // default is muted at 100. The volume set to 40 is then what muting reports. Priority entries
    // 0 and 2 become intervals 10 and 60, and the battery, music and CPU rows only ask for a
    // replan.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Operate(c.control, c.value);
        EXPECT_EQ(Stored(c.key), c.stored);
        EXPECT_EQ(TakeEvents(), c.events);
    }

    // The icon is looked up only now, so its menu must show the values set through the dialog.
    const auto item = WaitForItem();
    ASSERT_TRUE(item);
    const MenuNode menu = TrayHostView(bus_, *item).Layout();
    EXPECT_EQ(menu.Find({"Picture position", "Fit"})->toggle_state, 1) << "the menu follows";
    EXPECT_EQ(menu.Find({"Icons", "Icon smoothing"})->toggle_state, 1);
    EXPECT_EQ(menu.Find({"Monitors", "Primary only"})->toggle_state, 1);
    EXPECT_EQ(menu.Find({"On battery", "Pause"})->toggle_state, 1);
    EXPECT_EQ(menu.Find({"Pause music when hidden"})->toggle_state, 0);

    // The check box creates and deletes a login entry under home_/autostart, and the entry's
    // command line carries " -d".
    const std::filesystem::path entry = home_ / "autostart" / "Lumivane.desktop";
    Operate(ui::kAutostartCheck, kClick);
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_NE(ReadText(entry).find(" -d"), std::string::npos);
    Operate(ui::kAutostartCheck, kClick);
    EXPECT_FALSE(std::filesystem::exists(entry));

    // Hiding produces no player event, and ShowDialog makes the dialog visible again.
    Operate(ui::kHideButton, kClick);
    EXPECT_FALSE(DialogShown());
    ui_->ShowDialog();
    EXPECT_TRUE(DialogShown()) << "shown again, as lumivane --settings does";
    EXPECT_TRUE(TakeEvents().empty());
}

// The dialog's texts that come from the string table, by control.
const std::pair<int, int> kTextedControls[] = {{ui::kPriorityLabel, 306},
                                               {ui::kNotAtStartupCheck, 308},
                                               {ui::kDesktopIconsCheck, 309},
                                               {ui::kIconSmoothingCheck, 310},
                                               {ui::kAutostartCheck, 311},
                                               {ui::kLanguageLabel, 312},
                                               {ui::kMoreWallpapersButton, 313},
                                               {ui::kFaqButton, 314},
                                               {ui::kHideButton, 315},
                                               {ui::kNoticeLabel, 319},
                                               {ui::kPositionLabel, 320},
                                               {ui::kVolumeLabel, 325},
                                               {ui::kMuteCheck, 326},
                                               {ui::kMonitorsLabel, 330},
                                               {ui::kBatteryLabel, 334},
                                               {ui::kPauseMusicCheck, 338}};

// Grabs the window's whole area into a PNG under LUMIVANE_UI_OUTPUT_DIR. An empty path means the
// grab or the save failed, which the caller checks.
std::filesystem::path Screenshot(GtkWidget* window, const std::string& name) {
    const std::filesystem::path dir = LUMIVANE_UI_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    GdkWindow* surface = gtk_widget_get_window(window);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface),
                                                 gdk_window_get_height(surface));
    if (shot == nullptr) {
        return {};
    }
    const std::filesystem::path file = dir / name;
    const bool saved = gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr) != FALSE;
    g_object_unref(shot);
    return saved ? file : std::filesystem::path();
}

TEST_F(PlayerUiTest, ChoosingALanguageRetextsTheDialogAtOnceAndTheNextMenu) {
    StartServices();
    StartUi();
    const auto item = WaitForItem();
    ASSERT_TRUE(item);
    TrayHostView host(bus_, *item);
    const UiTexts& texts = UiTexts::BuiltIn();
    GtkWidget* tabs = Widget(ui::kTabs);
    ASSERT_NE(tabs, nullptr);
    // Page 2 is chosen first so the test can check that re-texting keeps the chosen tab.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(tabs), 2);

    const struct {
        int index;
        int language;
        const char* code;
    } kLanguages[] = {
        {1, kGerman, "de"}, {2, kFrench, "fr"}, {3, kSpanish, "es"}, {0, kEnglish, "en"}};
    // Each row gives the index in the language list, the language for the texts table and a code
    // for the screenshot name. English comes last, so the interface ends in the language it
    // started in.
    for (const auto& l : kLanguages) {
        SCOPED_TRACE(l.code);
        Operate(ui::kLanguageList, l.index);
        EXPECT_EQ(Stored("Language"), l.index);
        // At once: no further loop turn is needed for the texts to change.
        EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(Dialog())), texts.String(l.language, 300));
        // Every control in kTextedControls must show its string in the chosen language, e.g. id
        // 306 for the priority label.
        for (const auto& [control, id] : kTextedControls) {
            EXPECT_EQ(WidgetText(control), texts.String(l.language, id)) << "control " << control;
        }
        for (int page = 0; page < 3; ++page) {
            // The three tab titles come from strings 304, 305 and 324 in page order.
            const int id = std::array{304, 305, 324}[page];
            EXPECT_EQ(gtk_notebook_get_tab_label_text(
                          GTK_NOTEBOOK(tabs), gtk_notebook_get_nth_page(GTK_NOTEBOOK(tabs), page)),
                      texts.String(l.language, id));
        }
        EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(tabs)), 2) << "the chosen tab stays";
        // Re-texting keeps the selections: priority stays at entry 1, and position at entry 2,
        // whose text is string 323 in the new language.
        EXPECT_EQ(Chosen(ui::kPriorityList), 1);
        EXPECT_EQ(Chosen(ui::kPositionList), 2);
        gchar* position =
            gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(Widget(ui::kPositionList)));
        EXPECT_EQ(std::string(position != nullptr ? position : ""), texts.String(l.language, 323));
        g_free(position);
        // The tray menu's first label and the item's title follow too, without restarting the
        // interface.
        EXPECT_EQ(host.Layout().ChildLabels()[0], texts.Menu(l.language)[0].text);
        EXPECT_EQ(host.ItemProperty("Title"), texts.String(l.language, 303));

        // The screenshot is of the first tab. Page 2 is chosen again afterwards so the next
        // language's check of the current tab still holds.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(tabs), 0);
        Pump(300ms);  // drawn
        const std::filesystem::path shot =
            Screenshot(Dialog(), "settings-" + std::string(l.code) + ".png");
        EXPECT_FALSE(shot.empty());
        std::printf("screenshot of the settings dialog (%s): %s\n", l.code, shot.c_str());
        gtk_notebook_set_current_page(GTK_NOTEBOOK(tabs), 2);

        // German is also checked against literal texts, so a table that only agreed with itself
        // would still fail.
        if (l.language == kGerman) {
            EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(Dialog())), std::string("Einstellungen"));
            EXPECT_EQ(WidgetText(ui::kPriorityLabel), "Ausführungspriorität:");
            const MenuNode menu = host.Layout();
            EXPECT_EQ(menu.ChildLabels(),
                      (std::vector<std::string>{"Einstellungen…", "Symbole", "Bildposition",
                                                "Bildschirme", "Im Akkubetrieb",
                                                "Musik anhalten, wenn verdeckt", "Beenden", "-",
                                                "Weitere Hintergründe"}));
            // The German menu works like the English one.
            ASSERT_NE(menu.Find({"Bildposition", "Einpassen"}), nullptr);
            ASSERT_TRUE(host.Click(menu.Find({"Bildposition", "Einpassen"})->id));
            ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
            EXPECT_EQ(TakeEvents(), std::vector<std::string>{"picture 1"});
            // The click chose Fit (1). Choosing entry 2 again and dropping its events restores the
            // position the later languages expect.
            Operate(ui::kPositionList, 2);
            TakeEvents();
        }
    }
}

TEST_F(PlayerUiTest, ClearingDontShowAtStartupShowsTheDialogAtTheNextStart) {
    WriteText(SettingsFilePath(), "[Settings]\nShow dialog=0\n");
    StartServices();
    StartUi();
    EXPECT_FALSE(DialogShown());
    // Show dialog=0 shows as a checked "don't show at startup" box, the inverse of the stored
    // value.
    EXPECT_TRUE(Checked(ui::kNotAtStartupCheck));
    ui_->ShowDialog();
    Operate(ui::kNotAtStartupCheck, kClick);
    EXPECT_EQ(Stored("Show dialog"), 1);

    // Destroying the interface takes its dialog with it, and the new interface reads Show dialog=1
    // and opens the dialog.
    ui_.reset();
    EXPECT_EQ(Dialog(), nullptr) << "the dialog goes with the interface";
    StartUi();
    EXPECT_TRUE(DialogShown());
    EXPECT_FALSE(Checked(ui::kNotAtStartupCheck));
}

TEST_F(PlayerUiTest, StartingTheInterfaceKeepsTheLocaleNumbersAreReadIn) {
    // GTK would take the user's locale, where a decimal comma makes effect files read "0.5"
    // as 0 when a resumed scene loads them again.
    SetEnv("LC_ALL", "C.UTF-8");
    // Passing nullptr only asks for the current locale; its name is copied into a string before
    // StartUi runs.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    StartServices();
    StartUi();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

// The text of the problem window, empty while none is shown.
std::string ProblemShown() {
    // Scans the top-level windows for a visible one named "lumivane-problem" and reads its "text"
    // property. The string g_object_get returns is freed here. If several match, the last one's
    // text is kept.
    std::string text;
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window != nullptr; window = window->next) {
        GtkWidget* widget = GTK_WIDGET(window->data);
        if (std::string("lumivane-problem") == gtk_widget_get_name(widget) &&
            gtk_widget_get_visible(widget)) {
            gchar* said = nullptr;
            g_object_get(widget, "text", &said, nullptr);
            text = said != nullptr ? said : "";
            g_free(said);
        }
    }
    g_list_free(windows);
    return text;
}

// A change that cannot be saved is shown in a window, diagnostics on or off: a setting whose
// folder cannot be made, a login entry that cannot be written.
TEST_F(PlayerUiTest, ChangesThatCannotBeSavedAreShownInAWindow) {
    StartServices();
    StartUi();
    // A plain file where a folder is needed makes creating that folder fail, both for the settings
    // folder and for the autostart folder.
    WriteText(home_ / "Vellorim", "a file where the settings folder belongs");
    WriteText(home_ / "autostart", "a file where the autostart folder belongs");
    // Unmuting cannot be saved, yet the Settings object keeps Mute at 0 for this session.
    Operate(ui::kMuteCheck, kClick);
    EXPECT_NE(ProblemShown().find("Cannot create the folder"), std::string::npos) << ProblemShown();
    EXPECT_EQ(settings_->Mute(), 0) << "the change holds for this session";
    // The autostart box stays unchecked because no entry could be written.
    Operate(ui::kAutostartCheck, kClick);
    EXPECT_NE(ProblemShown().find("autostart"), std::string::npos) << ProblemShown();
    EXPECT_FALSE(Checked(ui::kAutostartCheck)) << "the check box shows what is there";
}

// A pointer button on the slider, as the window system delivers it.
void SendButton(GtkWidget* slider, GdkEventType type) {
    // Builds a button-1 event at the centre of the slider's allocation and hands it straight to
    // the widget, marked as sent.
    GdkEvent* event = gdk_event_new(type);
    // The event holds its own reference to the window, which gdk_event_free gives up, hence the
    // extra g_object_ref.
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(slider)));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.button = 1;
    GtkAllocation area;
    gtk_widget_get_allocation(slider, &area);
    event->button.x = area.x + area.width / 2.0;
    event->button.y = area.y + area.height / 2.0;
    // The device is set to the default seat's pointer.
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(slider, event);
    gdk_event_free(event);
    Pump(20ms);
}

// Dragging the volume slider is heard at every step but writes the settings file once, when
// the slider is let go.
TEST_F(PlayerUiTest, VolumeSliderWritesTheSettingsWhenTheDragEnds) {
    WriteText(SettingsFilePath(), "[Settings]\nMute=0\nSound Volume=100\n");
    StartServices();
    StartUi();
    ASSERT_TRUE(DialogShown());
    gtk_notebook_set_current_page(GTK_NOTEBOOK(Widget(ui::kTabs)), 2);  // "Sound"
    GtkWidget* slider = Widget(ui::kVolumeSlider);
    // Waits until the slider on the Sound page is mapped before the button events are sent to it.
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(slider); }));
    // The file's modification time shows whether anything was written at all, even a write of the
    // same value.
    const auto written = [&] { return std::filesystem::last_write_time(SettingsFilePath()); };
    const auto before = written();
    SendButton(slider, GDK_BUTTON_PRESS);
    TakeEvents();  // a press may already move the slider to where it was pressed
    // With the button held, each set value is a step of the drag: it is heard as a sound call but
    // not stored.
    for (int volume : {70, 40, 20}) {
        Operate(ui::kVolumeSlider, volume);
    }
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound 70 unmuted", "sound 40 unmuted",
                                                      "sound 20 unmuted"}))
        << "heard while dragged";
    EXPECT_EQ(Stored("Sound Volume"), 100) << "not written while dragged";
    EXPECT_EQ(written(), before);
    // The release settles the drag: the last value, 20, reaches both the file and the Settings
    // object.
    SendButton(slider, GDK_BUTTON_RELEASE);
    EXPECT_EQ(Stored("Sound Volume"), 20) << "written when let go";
    EXPECT_EQ(settings_->SoundVolume(), 20);
    Operate(ui::kVolumeSlider, 30);  // the keyboard or the wheel: each step is settled
    EXPECT_EQ(Stored("Sound Volume"), 30);
}

// The parameter says whether diagnostics are on.
class WithoutTrayOrNotifications : public PlayerUiTest, public testing::WithParamInterface<bool> {};

TEST_P(WithoutTrayOrNotifications, TheDialogWorksAndOnlyDiagnosticsSayWhatIsMissing) {
    const bool diagnostics = GetParam();
    SetDiagnostics(diagnostics);
    test::CapturedStderr stderr_text;
    StartServices({.tray_watcher = false, .notifications = false});
    StartUi();
    Pump(600ms);  // the tray library looks for a watcher, then for an XEmbed tray
    Operate(ui::kMuteCheck, kClick);
    EXPECT_EQ(Stored("Mute"), 0);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"sound 100 unmuted"});
    ui_->ShowDialog();
    EXPECT_TRUE(DialogShown());

    // With diagnostics on, each missing service is named on stderr; with them off, stderr stays
    // empty although both services are missing.
    const std::string said = stderr_text.Take();
    if (diagnostics) {
        std::printf("what the diagnostics said:\n%s", said.c_str());
        EXPECT_NE(said.find("lumivane: no tray on this desktop"), std::string::npos) << said;
        EXPECT_NE(said.find("lumivane: no desktop notification"), std::string::npos) << said;
    } else {
        EXPECT_EQ(said, "");
    }
}

// The two instances are named On and Off.
INSTANTIATE_TEST_SUITE_P(Diagnostics, WithoutTrayOrNotifications, testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "On" : "Off"; });

TEST_F(PlayerUiTest, BrokenStringFilesKeepWhatCanBeRead) {
    // The built-in files, with German's table and menu damaged.
    std::vector<EmbeddedFile> files(UiResourceFiles().begin(), UiResourceFiles().end());
    const std::string_view broken_strings =
        "300\tEinstellungen\n306 Ausführungspriorität:\n326\tStumm\\x\n";
    // The menu opens a popup that never ends, so the whole German menu gives way to the English
    // one.
    const std::string_view broken_menu = "item\t40008\tEinstellungen…\npopup\tSymbole\n";
    for (EmbeddedFile& file : files) {
        const std::string_view text = file.name == "strings/de.strings" ? broken_strings
                                      : file.name == "strings/de.menu"  ? broken_menu
                                                                        : std::string_view();
        // Other files keep their built-in bytes. The replacements point into string literals,
        // which last for the whole program.
        if (!text.empty()) {
            file.bytes = {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
        }
    }
    const UiTexts texts(files);
    WriteText(SettingsFilePath(), "[Settings]\nLanguage=1\n");
    SetDiagnostics(true);
    test::CapturedStderr stderr_text;
    StartServices();
    StartUi(&texts);
    const auto item = WaitForItem();
    ASSERT_TRUE(item);

    // Readable strings are used and broken ones fall back to English one by one, while the broken
    // menu falls back as a whole.
    EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(Dialog())), std::string("Einstellungen"));
    EXPECT_EQ(WidgetText(ui::kPriorityLabel), "Execution priority:") << "from English";
    EXPECT_EQ(WidgetText(ui::kMuteCheck), "Mute sound");
    EXPECT_EQ(TrayHostView(bus_, *item).Layout().ChildLabels()[0], "Settings…")
        << "the English menu";
    const std::string said = stderr_text.Take();
    EXPECT_NE(said.find("strings/de.strings, line 2: there is no tab"), std::string::npos) << said;
    EXPECT_NE(said.find("strings/de.strings, line 3: "), std::string::npos) << said;
    EXPECT_NE(said.find("strings/de.menu, line 2: a popup has no \"end\""), std::string::npos)
        << said;
}

TEST_F(PlayerUiTest, WithoutAStatusNotifierWatcherTheIconDocksInAnXEmbedTray) {
    test::XEmbedTray tray;
    SetDiagnostics(true);
    test::CapturedStderr stderr_text;
    // With no watcher on the bus, the icon must dock in the test's XEmbed tray. Since a tray is
    // found, diagnostics report no missing tray.
    StartServices({.tray_watcher = false});
    StartUi();
    EXPECT_TRUE(PumpUntil([&] { return tray.DockRequest() != 0; }))
        << "the icon never asked the XEmbed tray to dock it";
    EXPECT_EQ(stderr_text.Take().find("no tray"), std::string::npos);
}

TEST_F(PlayerUiTest, PagesOpenInTheDefaultProgramWithTheirUrlAsOneArgument) {
    // A default program for web pages that writes down the arguments it gets.
    const std::filesystem::path data = home_ / "data";
    const std::filesystem::path record = home_ / "opened.txt";
    const std::filesystem::path program = home_ / "record-arguments";
    // The script writes the argument count, then each argument on its own line, to a temporary
    // file and renames it, so the test never reads a half-written record.
    WriteText(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.string() +
                           ".tmp\" && mv \"" + record.string() + ".tmp\" \"" + record.string() +
                           "\"\n");
    // Owner read, write and execute, so the desktop entry's Exec can run the script.
    chmod(program.c_str(), 0700);
    WriteText(data / "applications" / "lumivane-test-viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + program.string() +
                  " %u\nMimeType=text/html;text/plain;\n");
    // mimeapps.list makes the viewer the default for HTML and plain text, and XDG_DATA_HOME lets
    // its desktop entry be found.
    WriteText(home_ / "mimeapps.list",
              "[Default Applications]\ntext/html=lumivane-test-viewer.desktop\n"
              "text/plain=lumivane-test-viewer.desktop\n");
    SetEnv("XDG_DATA_HOME", data.c_str());
    // The folder name has a space, so its URL carries %20, and a command line split on spaces
    // would yield two arguments.
    pages_dir_ = home_ / "our pages";
    WriteText(pages_dir_ / "faq.html", "<h1>FAQ</h1>\n");
    WriteText(pages_dir_ / "scenes.html", "<h1>Scenes</h1>\n");
    const std::string pages_url = "file://" + home_.string() + "/our%20pages/";

    StartServices();
    StartUi();
    const struct {
        int control;
        const char* page;
    } kCases[] = {{ui::kFaqButton, "faq.html"}, {ui::kMoreWallpapersButton, "scenes.html"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.page);
        // The record is removed first so the wait sees this click's run, not the previous one's.
        std::filesystem::remove(record);
        Operate(c.control, kClick);
        ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(record); }))
            << "the default program was not started";
        // GIO hands a program that takes URLs the file's own path where it can.
        const std::string as_path = "1\n" + (pages_dir_ / c.page).string() + "\n";
        const std::string as_url = "1\n" + pages_url + c.page + "\n";
        const std::string got = ReadText(record);
        // Either form counts, but the count line must be 1: the page arrives as one argument.
        EXPECT_TRUE(got == as_path || got == as_url) << got;
    }
}

}  // namespace
}  // namespace lumivane
