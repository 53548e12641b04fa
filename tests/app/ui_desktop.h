#pragma once
// A private desktop for the user interface tests: an Xvfb server, a D-Bus session bus, and
// the environment GTK, GIO and the tray icon library read pointed at them. One per
// test process (GTK opens one display per process), made on first use. Beside it, the
// services a desktop offers and a tray host's view of the player's icon.

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/private_session_bus.h"

namespace lumivane::x11::test {
class PrivateXServer;
}

namespace lumivane::test {

class UiDesktop {
  public:
    // The process's desktop; error() says why when it could not be made.
    static UiDesktop& Get();

    const std::string& error() const { return error_; }
    const std::string& bus_address() const { return bus_.address(); }

  private:
    UiDesktop();
    ~UiDesktop();
    std::unique_ptr<x11::test::PrivateXServer> x_;
    PrivateSessionBus bus_;
    std::string error_;
    std::filesystem::path runtime_dir_;  // removed with the desktop, at the process's exit
};

// An XEmbed system tray as older panels run it, on the desktop's display: it owns the tray
// selection of screen 0 and hears the icons' dock requests.
class XEmbedTray {
  public:
    XEmbedTray();
    ~XEmbedTray();
    XEmbedTray(const XEmbedTray&) = delete;
    XEmbedTray& operator=(const XEmbedTray&) = delete;
    // The window of the last icon that asked to dock (0 for none yet).
    unsigned long DockRequest();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Runs the thread's default main context (where GTK and the player's interface live) until
// done() holds or the time is up; false on timeout.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Runs the default main context for a while.
void Pump(std::chrono::milliseconds time);

struct RegisteredItem {
    std::string service;  // the bus name that registered it
    std::string path;     // its object path
};

struct ShownNotification {
    std::string app_name;
    std::string summary;
    std::string body;
    std::string icon;
};

// A desktop's services on the bus, each a name of its own on a connection and thread of
// their own: a StatusNotifierWatcher, as a tray host runs it, and a notification server.
// Either can be left out; the notification server can be one that never answers.
class DesktopServices {
  public:
    struct Options {
        bool tray_watcher = true;
        bool notifications = true;
        // False: notifications are taken but never answered while the services live.
        bool answer_notifications = true;
    };
    DesktopServices(const std::string& bus_address, Options options);
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    const std::string& error() const { return error_; }
    std::vector<RegisteredItem> items();
    std::vector<ShownNotification> notifications();

    struct State;

  private:
    std::shared_ptr<State> state_;
    std::thread thread_;
    std::string error_;
};

// One entry of a com.canonical.dbusmenu layout.
struct MenuNode {
    int id = 0;
    std::string label;
    std::string type;         // "separator" or empty
    std::string toggle_type;  // "checkmark", "radio" or empty
    int toggle_state = -1;    // 1 checked, 0 not, -1 no mark
    bool enabled = true;
    std::vector<MenuNode> children;

    // The entry reached through these labels, or null.
    const MenuNode* Find(const std::vector<std::string>& labels) const;
    std::vector<std::string> ChildLabels() const;  // separators as "-"
};

// What a tray host sees of a registered item: its properties and its menu, called on a
// connection of the test's own while the default main context runs (the item answers there).
class TrayHostView {
  public:
    TrayHostView(const std::string& bus_address, RegisteredItem item);
    ~TrayHostView();
    TrayHostView(const TrayHostView&) = delete;
    TrayHostView& operator=(const TrayHostView&) = delete;

    // A property of org.kde.StatusNotifierItem as text (strings and object paths).
    std::string ItemProperty(const char* name);
    // The whole menu; its root has id 0.
    MenuNode Layout();
    // Sends the "clicked" event as a host does when the user chooses the entry.
    bool Click(int id);

  private:
    GVariant* Call(const std::string& service, const std::string& path, const char* interface,
                   const char* method, GVariant* parameters, const char* reply_type);

    GDBusConnection* connection_ = nullptr;
    RegisteredItem item_;
};

// Everything written to standard error (the diagnostics) while it lives.
class CapturedStderr {
  public:
    CapturedStderr();
    ~CapturedStderr();
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    // Stops capturing and returns what was written.
    std::string Take();

  private:
    int saved_ = -1;
    std::string file_;
    std::optional<std::string> taken_;
};

}  // namespace lumivane::test
