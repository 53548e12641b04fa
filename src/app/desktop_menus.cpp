/*
 * Builds the desktop icon view's hooks and the two popup menus, on icons and on the empty desktop.
 * Each menu entry's command number is also the id of its text, looked up in the settings' current
 * UI language. A callback passed to ShowPopupMenu switches on the chosen number. Actions stores
 * the problem reporter in problem_, which Open with and a failed rename use later, and every hook
 * captures this object, so it must outlive them.
 */
#include "app/desktop_menus.h"

#include "app/settings.h"
#include "app/ui_texts.h"
#include "platform/ui/app_chooser.h"
#include "platform/ui/file_clipboard.h"
#include "platform/ui/name_dialog.h"
#include "platform/ui/popup_menu.h"

namespace lumivane {

namespace {

// The string numbers of the menus' texts, which are also their commands.
enum Text : int {
    kOpen = 350,
    kOpenWith = 351,
    kRename = 352,
    kTrash = 353,
    kCopyPath = 354,
    kNewFolder = 355,
    kPaste = 356,
    kArrange = 357,
    kSettings = 358,
    kRenameTitle = 359,
    kNewName = 360,
    kCancel = 361,
    kUntitledFolder = 362,
};

}  // namespace

DesktopMenus::DesktopMenus(DS_Desktop& desktop, const Settings& settings, const UiTexts& texts,
                           std::function<void()> showSettings)
    : desktop_(desktop),
      settings_(settings),
      texts_(texts),
      showSettings_(std::move(showSettings)) {}

// Looked up on every call, so a language change in the settings shows the next time a menu is
// built.
const std::string& DesktopMenus::Text(int id) const {
    return texts_.String(settings_.UiLanguageId(), id);
}

// The command equals the text id, so the callbacks can switch on the same enum values the entries
// were built from.
ui::MenuEntry DesktopMenus::Command(int id) const {
    ui::MenuEntry entry;
    entry.command = id;
    entry.text = Text(id);
    return entry;
}

DesktopActions DesktopMenus::Actions(std::function<void(const std::string&)> problem) {
    // Copied before `problem` is moved into actions.problem below; swapping the two lines would
    // leave problem_ empty.
    problem_ = problem;
    DesktopActions actions;
    // The two ints of the hook are ignored here.
    actions.item_menu = [this](const std::vector<std::string>& names, int, int) {
        ItemMenu(names);
    };
    actions.desktop_menu = [this](int x, int y) { DesktopMenu(x, y); };
    actions.rename = [this](const std::string& name) { AskRename(name); };
    actions.copy = [](const std::vector<std::string>& uris) { ui::CopyFiles(uris); };
    // Control+V: the files go to the first free cells.
    actions.paste = [this] { Paste(0, 0); };
    actions.problem = std::move(problem);
    return actions;
}

void DesktopMenus::ItemMenu(const std::vector<std::string>& names) {
    // This early return also guarantees that names.front() in the Rename case has an element.
    if (names.empty()) {
        return;
    }
    std::vector<ui::MenuEntry> menu;
    for (const int command : {kOpen, kOpenWith, kRename, kTrash, kCopyPath}) {
        menu.push_back(Command(command));
    }
    // names is captured by value so it stays valid if the command arrives after ItemMenu has
    // returned.
    ui::ShowPopupMenu(menu, [this, names](int command) {
        switch (command) {
            case kOpen:
                // The desktop acts on its selection, so the clicked names are made the selection
                // first.
                desktop_.Select(names);
                desktop_.OpenSelection();
                break;
            case kOpenWith: {
                std::vector<std::string> uris;
                for (const std::string& name : names) {
                    uris.push_back(desktop_.folder().UriOf(name));
                }
                ui::ChooseApplicationAndOpen(uris, problem_);
                break;
            }
            case kRename:
                // With several icons chosen, only the first is renamed.
                AskRename(names.front());
                break;
            case kTrash:
                desktop_.Select(names);
                desktop_.TrashSelection();
                break;
            // Paths are joined by newlines with none at the end: names a and b give PathOf(a), a
            // newline, then PathOf(b).
            case kCopyPath: {
                std::string paths;
                for (const std::string& name : names) {
                    if (!paths.empty()) {
                        paths += '\n';
                    }
                    paths += desktop_.folder().PathOf(name);
                }
                ui::CopyText(paths);
                break;
            }
            default:
                break;
        }
    });
}

void DesktopMenus::DesktopMenu(int x, int y) {
    std::vector<ui::MenuEntry> menu;
    for (const int command : {kNewFolder, kPaste, kArrange}) {
        menu.push_back(Command(command));
    }
    // A separator entry carries no command, so it never reaches the switch below.
    ui::MenuEntry separator;
    separator.kind = ui::MenuEntry::Kind::kSeparator;
    menu.push_back(separator);
    menu.push_back(Command(kSettings));
    // x and y are kept so a paste lands where the menu was opened.
    ui::ShowPopupMenu(menu, [this, x, y](int command) {
        switch (command) {
            case kNewFolder:
                desktop_.NewFolder(Text(kUntitledFolder));
                break;
            case kPaste:
                Paste(x, y);
                break;
            case kArrange:
                desktop_.ArrangeIcons();
                break;
            case kSettings:
                // showSettings_ may be empty, and then Settings does nothing.
                if (showSettings_) {
                    showSettings_();
                }
                break;
            default:
                break;
        }
    });
}

void DesktopMenus::AskRename(const std::string& name) {
    const desk::DesktopEntry* entry = desktop_.Entry(name);
    // A name with no entry asks nothing.
    if (entry == nullptr) {
        return;
    }
    const ui::NameRequest request{.title = Text(kRenameTitle),
                                  .prompt = Text(kNewName),
                                  .cancel = Text(kCancel),
                                  .name = entry->displayName,
                                  .whole = entry->directory};
    ui::AskForName(request, [this, name](const std::string& newName) {
        // Checked again because the desktop can change while the dialog is open. This message is
        // English and is not taken from the texts.
        if (desktop_.Entry(name) == nullptr) {
            problem_("\"" + name + "\" is no longer on the desktop, so it was not renamed.");
            return;
        }
        // Renamed by the original name, not by the display name shown in the dialog.
        desktop_.Rename(name, newName);
    });
}

void DesktopMenus::Paste(int x, int y) {
    // The callback receives the clipboard's URIs and whether they are to be moved, and places them
    // at x, y.
    ui::RequestFiles([this, x, y](const std::vector<std::string>& uris, bool move) {
        desktop_.Receive(uris, move, x, y);
    });
}

}  // namespace lumivane
