#pragma once
// DS_Desktop: the desktop folder's icons as a view of their own over the scene. It keeps the
// files of the folder (watched, so new, renamed and deleted files show within a moment) in
// cells of the icon grid on the primary monitor, paints them into the overlay picture that
// IconOverlay draws over each frame, and answers the mouse and the keyboard as a desktop does:
// click selects, Control and Shift extend, a rubber band selects, a double click or Enter
// opens, a drag moves icons (their places are kept per file and come back next time), the
// right button asks for a menu, arrows move the keyboard's place.
//
// Contract: main thread. The picture changes only after input, a change in the folder or a
// new size; Paint() then repaints just what changed and bumps its version, so a frame that
// follows nothing new costs nothing here. Failures of file operations reach `problem` as a
// message for the user; nothing is deleted or overwritten unless the user asked for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/icon_grid.h"
#include "platform/desktop/desktop_folder.h"
#include "platform/desktop/icon_painter.h"
#include "platform/gfx/image.h"
#include "platform/gfx/types.h"
#include "platform/system/input_events.h"

namespace lumivane {

// What the view asks of the desktop's menus, dialogs and clipboard. Any may be empty.
struct DesktopActions {
    // The right button (or the menu key) on selected icons, at scene pixel (x, y).
    std::function<void(const std::vector<std::string>& names, int x, int y)> item_menu;
    // The right button on the empty desktop.
    std::function<void(int x, int y)> desktop_menu;
    // F2: ask for a new name.
    std::function<void(const std::string& name)> rename;
    // Control+C and Control+V.
    std::function<void(const std::vector<std::string>& uris)> copy;
    std::function<void()> paste;
    // A file operation failed: tell the user.
    std::function<void(const std::string& message)> problem;
};

// What IconOverlay draws: the picture, the rectangles of it that hold something, and a
// version that changes whenever either does.
struct OverlayPicture {
    gfx::Image image;
    std::vector<gfx::Rect> areas;
    std::uint64_t version = 0;
};

class DS_Desktop {
  public:
    explicit DS_Desktop(std::string folderPath, desk::TileMetrics metrics = {});
    ~DS_Desktop();
    DS_Desktop(const DS_Desktop&) = delete;
    DS_Desktop& operator=(const DS_Desktop&) = delete;

    void SetActions(DesktopActions actions) { actions_ = std::move(actions); }
    desk::DesktopFolder& folder() { return *folder_; }

    // The folder exists (the default for "Show desktop icons").
    bool available() const;
    bool shown() const { return shown_; }
    void SetShown(bool shown);
    // The picture's size (the scene's) and where the icons go in it (the primary monitor).
    void SetCanvas(std::uint32_t width, std::uint32_t height, const gfx::Rect& iconArea);

    // Reads the folder again; the monitor does this after every change.
    void Reload();
    // Repaints what changed since the last call; cheap when nothing did.
    const OverlayPicture& Paint();
    const OverlayPicture& picture() const { return picture_; }

    void OnPointer(const PointerEvent& event);
    void OnKey(const KeyEvent& event);

    // The selected files' names, in grid order.
    std::vector<std::string> Selection() const;
    void Select(const std::vector<std::string>& names);
    // The file at a point of the scene, if any.
    std::optional<std::string> NameAt(int x, int y) const;
    // A shown file's entry (its label, whether it is a folder); null when there is none.
    const desk::DesktopEntry* Entry(const std::string& name) const;
    // Where a file's icon is (its cell), if it is shown.
    std::optional<gfx::Rect> IconRect(const std::string& name) const;

    // The menus' commands.
    void OpenSelection();
    void TrashSelection();
    void Rename(const std::string& name, const std::string& displayName);
    void NewFolder(const std::string& baseName);
    // Every icon back into grid order, forgetting the kept places.
    void ArrangeIcons();
    // Files dropped or pasted at scene pixel (x, y): copied (or moved) into the folder, their
    // icons placed from there. False when any of them could not be (the user is told).
    bool Receive(const std::vector<std::string>& uris, bool move, int x, int y);

  private:
    struct Item {
        desk::DesktopEntry entry;
        std::optional<Cell> cell;  // none: no room on the monitor
        bool selected = false;
    };
    enum class Gesture { None, Pressed, Dragging, Band };

    void Place(bool keepCells);
    void PlaceAt(Item& item, Cell wanted);
    int FreeCellFrom(int index) const;
    void Occupy(Item& item, std::optional<Cell> cell);
    void SavePlace(const Item& item);
    Item* ItemAt(int x, int y);
    Item* Find(const std::string& name);
    const Item* Find(const std::string& name) const;
    void SelectOnly(Item* item);
    void SelectRange(Item* from, Item* to);
    void MoveFocus(int dColumn, int dRow, unsigned modifiers);
    void Drop();
    void UpdateBand(int x, int y);
    gfx::Rect DraggedBounds() const;
    void Dirty(const gfx::Rect& rect);
    void DirtyItem(const Item& item);
    void DirtyAll();
    void Report(const std::string& message) const;
    void ComputeAreas();

    std::unique_ptr<desk::DesktopFolder> folder_;
    desk::IconPainter painter_;
    DesktopActions actions_;
    IconGrid grid_;
    std::vector<Item> items_;
    std::vector<int> occupant_;  // per cell index: index into items_, or -1
    // Places set in this session, for a folder whose metadata cannot be written.
    std::unordered_map<std::string, Cell> placed_;
    OverlayPicture picture_;
    std::optional<gfx::Rect> dirty_;
    bool shown_ = false;
    bool loaded_ = false;

    Gesture gesture_ = Gesture::None;
    int pressX_ = 0, pressY_ = 0;
    int dragDx_ = 0, dragDy_ = 0;
    gfx::Rect band_{};
    std::vector<std::string> bandBase_;  // selected before a Control band began
    std::string focus_;                  // the keyboard's place
    std::string anchor_;                 // where Shift ranges start
    std::string pressed_;                // the icon the button went down on
    std::uint32_t lastClickMs_ = 0;
    int lastClickX_ = 0, lastClickY_ = 0;
    std::string lastClicked_;
};

}  // namespace lumivane
