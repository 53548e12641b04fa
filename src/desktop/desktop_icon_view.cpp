/*
 * Shows the entries of a desktop folder as icons on a grid over the wallpaper, handles pointer and
 * key selection, drags, band selection and file drops, and paints the result into an overlay
 * picture. The folder's change callback calls Reload(), which rebuilds items_ by name and lets
 * Place() assign cells. occupant_ maps each cell index to an index into items_: -1 means free, and
 * -2 means held for a dropped file. Changes only mark dirty rectangles; Paint() later repaints
 * just that part into picture_. Paint draws nothing until SetCanvas() has given the picture a
 * size.
 */
#include "desktop/desktop_icon_view.h"

#include <algorithm>
#include <cstdlib>

#include "platform/system/diagnostics.h"

namespace lumivane {

namespace {

// The smallest box around the pixels of `box` whose alpha is not 0; empty when there are none.
gfx::Rect PaintedPart(const gfx::Image& image, gfx::Rect box) {
    // Clamps the box to the image: {-10, 5, 50, 40} on a 32-pixel-wide image becomes {0, 5, 32,
    // 40}.
    box = {std::max(box.left, 0), std::max(box.top, 0),
           std::min(box.right, static_cast<int>(image.width)),
           std::min(box.bottom, static_cast<int>(image.height))};
    // Starts inside out, so the first painted row sets every edge through min/max; if no row is
    // painted, left stays at or past right and the function returns empty.
    gfx::Rect found{box.right, box.bottom, box.left, box.top};
    for (int y = box.top; y < box.bottom; ++y) {
        const std::uint32_t* row = image.pixels.data() + std::size_t(y) * image.width;
        int left = box.left;
        // The alpha is the top byte of each 32-bit pixel, so any pixel with a non-zero alpha
        // counts as painted.
        while (left < box.right && (row[left] >> 24) == 0) {
            ++left;
        }
        if (left == box.right) {
            continue;
        }
        int right = box.right;
        // Needs no bound check: a painted pixel was found at `left`, so this loop stops at left +
        // 1 or further right.
        while ((row[right - 1] >> 24) == 0) {
            --right;
        }
        // Grows the box row by row: painted columns 2..5 on row 3 and 4..9 on row 7 give {2, 3,
        // 10, 8}.
        found = {std::min(found.left, left), std::min(found.top, y), std::max(found.right, right),
                 std::max(found.bottom, y + 1)};
    }
    return found.left < found.right ? found : gfx::Rect{};
}

// A second press counts as a double click within 400 ms and 4 pixels on each axis; a drag begins
// once |dx| + |dy| reaches 5.
constexpr std::uint32_t kDoubleClickMs = 400;
constexpr int kDoubleClickSlop = 4;
constexpr int kDragThreshold = 5;

// An empty rectangle counts as nothing, so unions can start from an empty rectangle without
// pulling in the origin.
gfx::Rect Union(const gfx::Rect& a, const gfx::Rect& b) {
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Edges are exclusive, so rectangles that only touch do not intersect.
bool Intersects(const gfx::Rect& a, const gfx::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

gfx::Rect Offset(const gfx::Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

// The folder gets a callback that captures this and runs Reload().
DS_Desktop::DS_Desktop(std::string folderPath, desk::TileMetrics metrics)
    : folder_(std::make_unique<desk::DesktopFolder>(std::move(folderPath), [this] { Reload(); })),
      painter_(metrics) {}

DS_Desktop::~DS_Desktop() = default;

bool DS_Desktop::available() const {
    return folder_->exists();
}

// Entries are loaded the first time the icons are shown. Any change of shown state drops a gesture
// that is in progress.
void DS_Desktop::SetShown(bool shown) {
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    if (shown_ && !loaded_) {
        Reload();
    }
    gesture_ = Gesture::None;
}

// Does nothing when the size and icon area are unchanged. Otherwise it clears the picture to
// transparent and rebuilds the grid from the tile metrics. It then places the icons with keepCells
// false, because the old cells belong to the old grid, so remembered and saved positions are used
// instead.
void DS_Desktop::SetCanvas(std::uint32_t width, std::uint32_t height, const gfx::Rect& iconArea) {
    const desk::TileMetrics& m = painter_.metrics();
    if (width == picture_.image.width && height == picture_.image.height &&
        iconArea == grid_.area()) {
        return;
    }
    picture_.image.width = width;
    picture_.image.height = height;
    picture_.image.pixels.assign(std::size_t{width} * height, 0);
    painter_.SetCanvasSize(width, height);
    grid_ = IconGrid(iconArea, m.cellWidth, m.cellHeight);
    gesture_ = Gesture::None;
    Place(false);
    DirtyAll();
}

// A listing error is reported, but the items are still rebuilt from whatever was listed, which may
// be nothing. An entry whose name matches an old item keeps that item's selection and cell.
void DS_Desktop::Reload() {
    std::string error;
    std::vector<desk::DesktopEntry> entries;
    if (folder_->exists()) {
        entries = folder_->List(&error);
    }
    if (!error.empty()) {
        Report(error);
    }
    loaded_ = true;
    std::vector<Item> next;
    next.reserve(entries.size());
    for (desk::DesktopEntry& entry : entries) {
        Item item;
        if (const Item* old = Find(entry.name)) {
            item.selected = old->selected;
            item.cell = old->cell;
        }
        item.entry = std::move(entry);
        next.push_back(std::move(item));
    }
    items_ = std::move(next);
    // Focus and anchor are cleared when their file is no longer listed.
    if (!Find(focus_)) {
        focus_.clear();
    }
    if (!Find(anchor_)) {
        anchor_.clear();
    }
    // keepCells is true, so icons that were on the grid stay where they were.
    Place(true);
    DirtyAll();
}

void DS_Desktop::Place(bool keepCells) {
    // Resets every cell to free (-1), which also drops the -2 holds made by Receive(); from then
    // on those files are placed through placed_.
    occupant_.assign(static_cast<std::size_t>(grid_.cellCount()), -1);
    std::vector<Item*> waiting;
    // Icons already on the grid stay; then kept places; then the next free cells.
    for (Item& item : items_) {
        std::optional<Cell> wanted;
        if (keepCells && item.cell) {
            wanted = item.cell;
        } else if (auto it = placed_.find(item.entry.name); it != placed_.end()) {
            wanted = it->second;
        } else if (item.entry.position) {
            wanted = grid_.CellFromOffset(*item.entry.position);
        } else if (item.entry.managerPosition) {
            wanted = grid_.CellFromOffset(*item.entry.managerPosition);
        }
        // The old cell is cleared first, so a wanted cell that is taken or off the grid leaves the
        // item waiting rather than on a stale cell.
        item.cell.reset();
        if (wanted && grid_.cellCount() > 0 && wanted->column < grid_.columns() &&
            wanted->row < grid_.rows() && occupant_[grid_.Index(*wanted)] < 0) {
            Occupy(item, wanted);
        } else {
            waiting.push_back(&item);
        }
    }
    // next is not advanced after a cell is taken, because FreeCellFrom skips the cell that has
    // just been occupied.
    int next = 0;
    int unplaced = 0;
    for (Item* item : waiting) {
        next = FreeCellFrom(next);
        // Once the grid is full every later search returns -1, so each remaining item is counted
        // and left without a cell.
        if (next < 0) {
            ++unplaced;
            continue;
        }
        Occupy(*item, grid_.CellOf(next));
    }
    if (unplaced > 0) {
        // Sent once per Place: three items with no free cells give "3 desktop files have no room
        // on the monitor".
        Diagnose(std::to_string(unplaced) + " desktop files have no room on the monitor");
    }
}

// The item's index comes from its address in items_, so this is correct only while items_ is not
// resized.
void DS_Desktop::Occupy(Item& item, std::optional<Cell> cell) {
    item.cell = cell;
    if (cell) {
        occupant_[grid_.Index(*cell)] = static_cast<int>(&item - items_.data());
    }
}

// Searches from index to the end, then wraps to the start. With 6 cells, index 4 and only cell 1
// free, it returns 1. A negative index starts at 0. Held (-2) cells count as taken, and the
// function returns -1 when every cell is taken.
int DS_Desktop::FreeCellFrom(int index) const {
    for (int i = std::max(index, 0); i < grid_.cellCount(); ++i) {
        if (occupant_[i] == -1) {
            return i;
        }
    }
    for (int i = 0; i < std::min(index, grid_.cellCount()); ++i) {
        if (occupant_[i] == -1) {
            return i;
        }
    }
    return -1;
}

// Falls back to the next free cell after the wanted one, wrapping around; on a full grid the item
// keeps no cell and nothing is saved.
void DS_Desktop::PlaceAt(Item& item, Cell wanted) {
    const int free = FreeCellFrom(grid_.Index(wanted));
    if (free < 0) {
        return;
    }
    Occupy(item, grid_.CellOf(free));
    SavePlace(item);
}

// The cell is remembered in placed_ even when the folder fails to save it, so the icon keeps its
// place for this session.
void DS_Desktop::SavePlace(const Item& item) {
    if (!item.cell) {
        return;
    }
    placed_[item.entry.name] = *item.cell;
    std::string error;
    if (!folder_->SavePosition(item.entry.name, grid_.OffsetOf(*item.cell), &error)) {
        Report(error);
    }
}

// A point inside the grid snaps to its nearest cell. Free and held cells are negative, so they
// give null.
DS_Desktop::Item* DS_Desktop::ItemAt(int x, int y) {
    if (!grid_.Contains(x, y)) {
        return nullptr;
    }
    const int index = occupant_[grid_.Index(grid_.NearestCell(x, y))];
    return index < 0 ? nullptr : &items_[index];
}

DS_Desktop::Item* DS_Desktop::Find(const std::string& name) {
    for (Item& item : items_) {
        if (item.entry.name == name) {
            return &item;
        }
    }
    return nullptr;
}

// Reuses the non-const search, which changes nothing.
const DS_Desktop::Item* DS_Desktop::Find(const std::string& name) const {
    return const_cast<DS_Desktop*>(this)->Find(name);
}

// Lists only selected icons that have a cell, sorted by grid index, which is the fill order,
// rather than by the order in items_.
std::vector<std::string> DS_Desktop::Selection() const {
    std::vector<std::pair<int, std::string>> chosen;
    for (const Item& item : items_) {
        if (item.selected && item.cell) {
            chosen.emplace_back(grid_.Index(*item.cell), item.entry.name);
        }
    }
    std::sort(chosen.begin(), chosen.end());
    std::vector<std::string> names;
    for (auto& [index, name] : chosen) {
        names.push_back(std::move(name));
    }
    return names;
}

// Selects exactly the named icons and repaints only those whose state changes.
void DS_Desktop::Select(const std::vector<std::string>& names) {
    for (Item& item : items_) {
        const bool selected = std::find(names.begin(), names.end(), item.entry.name) != names.end();
        if (selected != item.selected) {
            item.selected = selected;
            DirtyItem(item);
        }
    }
}

// ItemAt changes nothing, so the const_cast only gets past its non-const signature.
std::optional<std::string> DS_Desktop::NameAt(int x, int y) const {
    const Item* item = const_cast<DS_Desktop*>(this)->ItemAt(x, y);
    return item != nullptr ? std::optional(item->entry.name) : std::nullopt;
}

const desk::DesktopEntry* DS_Desktop::Entry(const std::string& name) const {
    const Item* item = Find(name);
    return item != nullptr ? &item->entry : nullptr;
}

// Gives nullopt for an unknown name and for an icon that has no cell.
std::optional<gfx::Rect> DS_Desktop::IconRect(const std::string& name) const {
    const Item* item = Find(name);
    return item != nullptr && item->cell ? std::optional(grid_.CellRect(*item->cell))
                                         : std::nullopt;
}

// With nullptr, every icon is deselected.
void DS_Desktop::SelectOnly(Item* only) {
    for (Item& item : items_) {
        const bool selected = &item == only;
        if (selected != item.selected) {
            item.selected = selected;
            DirtyItem(item);
        }
    }
}

// Selects every placed icon whose grid index lies between the two icons, inclusive: with the
// anchor in cell 2 and the target in cell 7, cells 2 to 7 are selected and all others are cleared.
// Without a placed anchor, only the target is selected.
void DS_Desktop::SelectRange(Item* from, Item* to) {
    if (from == nullptr || !from->cell || to == nullptr || !to->cell) {
        SelectOnly(to);
        return;
    }
    const int a = std::min(grid_.Index(*from->cell), grid_.Index(*to->cell));
    const int b = std::max(grid_.Index(*from->cell), grid_.Index(*to->cell));
    for (Item& item : items_) {
        const bool selected =
            item.cell && grid_.Index(*item.cell) >= a && grid_.Index(*item.cell) <= b;
        if (selected != item.selected) {
            item.selected = selected;
            DirtyItem(item);
        }
    }
}

// gesture_ tracks a left-button press: None, Pressed on a selected icon, Dragging once the pointer
// moves far enough, or Band for a rubber band started on empty space.
void DS_Desktop::OnPointer(const PointerEvent& event) {
    if (!shown_) {
        return;
    }
    switch (event.kind) {
        case PointerEvent::Kind::Press: {
            Item* hit = ItemAt(event.x, event.y);
            // A right press keeps an existing multi-selection when it lands on a selected icon, so
            // the menu opened on release acts on all of it.
            if (event.button == 3) {
                if (hit != nullptr && !hit->selected) {
                    SelectOnly(hit);
                }
                break;
            }
            if (event.button != 1) {
                break;
            }
            const bool control = (event.modifiers & modifier::Control) != 0;
            const bool shift = (event.modifiers & modifier::Shift) != 0;
            // Example: presses at 1000 ms and 1300 ms on the same icon, at x 100 and then x 102,
            // make a double click.
            const bool doubleClick = hit != nullptr && hit->entry.name == lastClicked_ &&
                                     event.timeMs - lastClickMs_ <= kDoubleClickMs &&
                                     std::abs(event.x - lastClickX_) <= kDoubleClickSlop &&
                                     std::abs(event.y - lastClickY_) <= kDoubleClickSlop;
            // Recorded on every left press, including presses that miss, so a press on empty space
            // clears lastClicked_ and breaks the chain.
            lastClickMs_ = event.timeMs;
            lastClickX_ = event.x;
            lastClickY_ = event.y;
            lastClicked_ = hit != nullptr ? hit->entry.name : std::string();
            // With Control or Shift held, a double click is handled as a single click.
            if (doubleClick && !control && !shift) {
                lastClicked_.clear();  // a third click starts anew
                gesture_ = Gesture::None;
                // The first click has already selected the icon, so opening the selection opens
                // it.
                OpenSelection();
                break;
            }
            pressX_ = event.x;
            pressY_ = event.y;
            if (hit != nullptr) {
                // The old focus icon is repainted so its focus mark goes away.
                if (Item* old = Find(focus_)) {
                    DirtyItem(*old);
                }
                // Control toggles the icon and makes it the anchor. Shift extends from the anchor
                // and keeps it. A plain click on an icon that is already selected keeps the whole
                // selection so it can be dragged; the release then narrows it to this icon.
                if (control) {
                    hit->selected = !hit->selected;
                    anchor_ = hit->entry.name;
                } else if (shift) {
                    SelectRange(Find(anchor_), hit);
                } else {
                    if (!hit->selected) {
                        SelectOnly(hit);
                    }
                    anchor_ = hit->entry.name;
                }
                focus_ = hit->entry.name;
                DirtyItem(*hit);
                pressed_ = hit->entry.name;
                // After a Control click deselects the icon, no drag can start from it.
                gesture_ = hit->selected ? Gesture::Pressed : Gesture::None;
            } else {
                // With Control or Shift held, the band toggles against the selection as it was at
                // the press; without them, the band starts from an empty selection.
                bandBase_.clear();
                if (control || shift) {
                    bandBase_ = Selection();
                } else {
                    SelectOnly(nullptr);
                }
                band_ = {event.x, event.y, event.x, event.y};
                gesture_ = Gesture::Band;
            }
            break;
        }
        case PointerEvent::Kind::Motion:
            // Uses the Manhattan distance: dx 3 and dy 2 add up to 5 and start the drag.
            if (gesture_ == Gesture::Pressed &&
                std::abs(event.x - pressX_) + std::abs(event.y - pressY_) >= kDragThreshold) {
                gesture_ = Gesture::Dragging;
            }
            if (gesture_ == Gesture::Dragging) {
                // Both the old and the new drag positions are marked dirty, so the moving icons
                // are erased where they were and drawn where they are.
                Dirty(DraggedBounds());
                dragDx_ = event.x - pressX_;
                dragDy_ = event.y - pressY_;
                Dirty(DraggedBounds());
            } else if (gesture_ == Gesture::Band) {
                UpdateBand(event.x, event.y);
            }
            break;
        case PointerEvent::Kind::Release:
            if (event.button == 3) {
                // The hit is looked up again at the release point, so the menu depends on where
                // the button comes up.
                Item* hit = ItemAt(event.x, event.y);
                if (hit != nullptr && actions_.item_menu) {
                    actions_.item_menu(Selection(), event.x, event.y);
                } else if (hit == nullptr && actions_.desktop_menu) {
                    actions_.desktop_menu(event.x, event.y);
                }
                break;
            }
            if (event.button != 1) {
                break;
            }
            // A drag is dropped, a plain click collapses the selection to the pressed icon, and a
            // band is erased.
            if (gesture_ == Gesture::Dragging) {
                Drop();
            } else if (gesture_ == Gesture::Pressed &&
                       (event.modifiers & (modifier::Control | modifier::Shift)) == 0) {
                SelectOnly(Find(pressed_));  // a click on one of several selected icons
            } else if (gesture_ == Gesture::Band) {
                Dirty(band_);
            }
            gesture_ = Gesture::None;
            // The offset goes back to zero so later painting and bounds see no drag.
            dragDx_ = dragDy_ = 0;
            break;
        case PointerEvent::Kind::Leave:
            break;
    }
}

// The band runs from the press point to the pointer, with +1 making the right and bottom edges
// exclusive: a press at (10, 10) with the pointer at (4, 20) gives {4, 10, 11, 21}. An icon is
// selected when exactly one of these holds: it was in bandBase_, or it touches the band.
void DS_Desktop::UpdateBand(int x, int y) {
    Dirty(band_);
    band_ = {std::min(pressX_, x), std::min(pressY_, y), std::max(pressX_, x) + 1,
             std::max(pressY_, y) + 1};
    Dirty(band_);
    for (Item& item : items_) {
        const bool inBand = item.cell && Intersects(grid_.CellRect(*item.cell), band_);
        const bool before =
            std::find(bandBase_.begin(), bandBase_.end(), item.entry.name) != bandBase_.end();
        const bool selected = before != inBand;
        if (selected != item.selected) {
            item.selected = selected;
            DirtyItem(item);
        }
    }
}

// Covers every selected cell both where it is and at the drag offset, so one rectangle spans the
// icons and their moving copies.
gfx::Rect DS_Desktop::DraggedBounds() const {
    gfx::Rect bounds{};
    for (const Item& item : items_) {
        if (item.selected && item.cell) {
            const gfx::Rect cell = grid_.CellRect(*item.cell);
            bounds = Union(bounds, Union(cell, Offset(cell, dragDx_, dragDy_)));
        }
    }
    return bounds;
}

// Each icon's target is the cell nearest the centre of its moved box: a cell {0, 0, 80, 100}
// dragged by dx 90 centres on (130, 50).
void DS_Desktop::Drop() {
    Dirty(DraggedBounds());
    // The moved icons leave their cells first, so they may land on each other's.
    std::vector<std::pair<Item*, Cell>> moving;
    for (Item& item : items_) {
        if (item.selected && item.cell) {
            const gfx::Rect cell = Offset(grid_.CellRect(*item.cell), dragDx_, dragDy_);
            moving.emplace_back(&item, grid_.NearestCell((cell.left + cell.right) / 2,
                                                         (cell.top + cell.bottom) / 2));
            occupant_[grid_.Index(*item.cell)] = -1;
            item.cell.reset();
        }
    }
    // Icons are placed in items_ order; an icon whose target is taken goes to the next free cell,
    // wrapping around.
    for (auto& [item, cell] : moving) {
        PlaceAt(*item, cell);
        DirtyItem(*item);
    }
    ComputeAreas();
}

// Without a placed focus icon, focus goes to the icon with the lowest grid index. Otherwise it
// steps one cell at a time, skipping free cells, until it reaches an icon or leaves the columns.
// Moving down past the last row goes to row 0 of the next column: with 4 rows, Down from (column
// 1, row 3) lands on (column 2, row 0).
void DS_Desktop::MoveFocus(int dColumn, int dRow, unsigned modifiers) {
    Item* current = Find(focus_);
    Item* target = nullptr;
    if (current == nullptr || !current->cell) {
        for (Item& item : items_) {
            if (item.cell &&
                (target == nullptr || grid_.Index(*item.cell) < grid_.Index(*target->cell))) {
                target = &item;
            }
        }
    } else {
        Cell c = *current->cell;
        for (;;) {
            c.column += dColumn;
            c.row += dRow;
            if (dRow != 0 && (c.row < 0 || c.row >= grid_.rows())) {
                // Up and down go on in the neighbouring column, as the grid fills.
                c.column += c.row < 0 ? -1 : 1;
                c.row = c.row < 0 ? grid_.rows() - 1 : 0;
            }
            if (c.column < 0 || c.column >= grid_.columns()) {
                break;
            }
            // Held (-2) cells are negative, so they are skipped like free ones.
            const int index = occupant_[grid_.Index(c)];
            if (index >= 0) {
                target = &items_[index];
                break;
            }
        }
    }
    if (target == nullptr) {
        return;
    }
    if (current != nullptr) {
        DirtyItem(*current);
    }
    focus_ = target->entry.name;
    DirtyItem(*target);
    // Shift extends the range from the anchor, Control moves only the focus, and a plain move
    // selects the target and makes it the anchor.
    if ((modifiers & modifier::Shift) != 0) {
        SelectRange(Find(anchor_), target);
    } else if ((modifiers & modifier::Control) == 0) {
        SelectOnly(target);
        anchor_ = focus_;
    }
}

void DS_Desktop::OnKey(const KeyEvent& event) {
    if (!shown_) {
        return;
    }
    switch (event.key) {
        case Key::Left:
            MoveFocus(-1, 0, event.modifiers);
            break;
        case Key::Right:
            MoveFocus(1, 0, event.modifiers);
            break;
        case Key::Up:
            MoveFocus(0, -1, event.modifiers);
            break;
        case Key::Down:
            MoveFocus(0, 1, event.modifiers);
            break;
        case Key::Home:
        // Home keeps the lowest grid index and End the highest. Cells are distinct, so the
        // comparison never meets a tie.
        case Key::End: {
            Item* target = nullptr;
            for (Item& item : items_) {
                if (item.cell && (target == nullptr ||
                                  (event.key == Key::Home) ==
                                      (grid_.Index(*item.cell) < grid_.Index(*target->cell)))) {
                    target = &item;
                }
            }
            if (target != nullptr) {
                if (Item* old = Find(focus_)) {
                    DirtyItem(*old);
                }
                focus_ = anchor_ = target->entry.name;
                SelectOnly(target);
            }
            break;
        }
        case Key::Enter:
            OpenSelection();
            break;
        case Key::Escape:
            SelectOnly(nullptr);
            break;
        case Key::Delete:
            TrashSelection();
            break;
        case Key::F2:
            // Only asks for a new name; the change itself goes through Rename().
            if (Item* item = Find(focus_); item != nullptr && actions_.rename) {
                actions_.rename(item->entry.name);
            }
            break;
        case Key::Menu:
            // The menu opens at the centre of the focused icon's cell, with the focused icon
            // selected if it was not already.
            if (Item* item = Find(focus_); item != nullptr && item->cell) {
                if (!item->selected) {
                    SelectOnly(item);
                }
                const gfx::Rect r = grid_.CellRect(*item->cell);
                if (actions_.item_menu) {
                    actions_.item_menu(Selection(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                }
            }
            break;
        case Key::SelectAll:
            // Unplaced icons are selected too, but Selection() leaves them out.
            for (Item& item : items_) {
                if (!item.selected) {
                    item.selected = true;
                    DirtyItem(item);
                }
            }
            break;
        case Key::Copy:
            if (actions_.copy) {
                std::vector<std::string> uris;
                // URIs come in grid order, and nothing is sent when nothing placed is selected.
                for (const std::string& name : Selection()) {
                    uris.push_back(folder_->UriOf(name));
                }
                if (!uris.empty()) {
                    actions_.copy(uris);
                }
            }
            break;
        case Key::Paste:
            if (actions_.paste) {
                actions_.paste();
            }
            break;
        case Key::Other:
            break;
    }
}

// Does nothing with an empty selection; a failure is both logged and passed to the problem
// handler.
void DS_Desktop::OpenSelection() {
    const std::vector<std::string> names = Selection();
    std::string error;
    if (!names.empty() && !folder_->Open(names, &error)) {
        Report(error);
    }
}

void DS_Desktop::TrashSelection() {
    const std::vector<std::string> names = Selection();
    std::string error;
    if (!names.empty() && !folder_->Trash(names, &error)) {
        Report(error);
    }
}

// Does nothing for an unknown name or an unchanged display name. On success, placed_ gives the new
// name the old cell, so the next Reload places the renamed file there. A failure to save that
// position is ignored. Focus and anchor follow the new name.
void DS_Desktop::Rename(const std::string& name, const std::string& displayName) {
    std::string newName, error;
    const Item* item = Find(name);
    if (item == nullptr || item->entry.displayName == displayName) {
        return;
    }
    if (!folder_->Rename(name, displayName, &newName, &error)) {
        Report(error);
        return;
    }
    // The icon keeps its cell under its new name.
    if (item->cell) {
        placed_[newName] = *item->cell;
        std::string ignored;
        folder_->SavePosition(newName, grid_.OffsetOf(*item->cell), &ignored);
    }
    focus_ = anchor_ = newName;
}

// The name of the created folder is not used here.
void DS_Desktop::NewFolder(const std::string& baseName) {
    std::string created, error;
    if (!folder_->NewFolder(baseName, &created, &error)) {
        Report(error);
    }
}

// Forgets every remembered and saved position, fills the grid in order, and saves each icon's new
// cell.
void DS_Desktop::ArrangeIcons() {
    placed_.clear();
    for (Item& item : items_) {
        item.cell.reset();
        item.entry.position.reset();
        item.entry.managerPosition.reset();
    }
    Place(false);
    for (const Item& item : items_) {
        SavePlace(item);
    }
    DirtyAll();
}

// Each file the folder took gets a cell from the drop point onward. Positions are given even when
// the call fails, as long as some files were placed. Dropping on cell 5 with cells 5 and 6 taken
// puts two files in cells 7 and 8.
bool DS_Desktop::Receive(const std::vector<std::string>& uris, bool move, int x, int y) {
    std::vector<std::string> placed;
    std::string error;
    const bool ok = folder_->Receive(uris, move, &placed, &error);
    // The new files' icons start where they were dropped, in the free cells from there.
    if (grid_.cellCount() > 0) {
        int from = grid_.Index(grid_.NearestCell(x, y));
        for (const std::string& name : placed) {
            const int free = FreeCellFrom(from);
            if (free < 0) {
                break;
            }
            // The hold makes the next search skip this cell until Place() resets the grid on the
            // next listing.
            occupant_[free] = -2;  // held until the folder lists the file
            placed_[name] = grid_.CellOf(free);
            std::string ignored;
            folder_->SavePosition(name, grid_.OffsetOf(grid_.CellOf(free)), &ignored);
            from = free;
        }
    }
    if (!ok) {
        Report(error);
    }
    return ok;
}

void DS_Desktop::Report(const std::string& message) const {
    Warn(message);
    if (actions_.problem) {
        actions_.problem(message);
    }
}

// Dirty areas collect into one bounding rectangle; an empty rectangle adds nothing.
void DS_Desktop::Dirty(const gfx::Rect& rect) {
    if (rect.empty()) {
        return;
    }
    dirty_ = dirty_ ? Union(*dirty_, rect) : rect;
}

void DS_Desktop::DirtyItem(const Item& item) {
    if (item.cell) {
        Dirty(grid_.CellRect(*item.cell));
    }
}

// Marks the whole canvas dirty and recomputes the icon areas.
void DS_Desktop::DirtyAll() {
    dirty_ = gfx::Rect{0, 0, static_cast<int>(picture_.image.width),
                       static_cast<int>(picture_.image.height)};
    ComputeAreas();
}

void DS_Desktop::ComputeAreas() {
    // Per icon the box of its cell's painted pixels: the overlay draws them all in one call,
    // and blends no more of the frame than the icons and labels cover. (Until the picture is
    // painted, the whole cell.)
    picture_.areas.clear();
    for (const Item& item : items_) {
        if (item.cell) {
            const gfx::Rect cell = grid_.CellRect(*item.cell);
            const gfx::Rect painted =
                picture_.image.empty() ? cell : PaintedPart(picture_.image, cell);
            // A cell with no painted pixels adds no area.
            if (!painted.empty()) {
                picture_.areas.push_back(painted);
            }
        }
    }
}

// Returns the picture unchanged when nothing is dirty or the canvas has no size. Otherwise it
// clips the dirty rectangle to the canvas and clears it. It paints the resting tiles there, then
// the dragged copies, then the band, and copies that area into the picture.
const OverlayPicture& DS_Desktop::Paint() {
    if (!dirty_ || picture_.image.empty()) {
        return picture_;
    }
    const gfx::Rect canvas{0, 0, static_cast<int>(picture_.image.width),
                           static_cast<int>(picture_.image.height)};
    gfx::Rect area{std::max(dirty_->left, 0), std::max(dirty_->top, 0),
                   std::min(dirty_->right, canvas.right), std::min(dirty_->bottom, canvas.bottom)};
    // The dirty rectangle is cleared even when it clips to nothing, so a dirty area off the canvas
    // is dropped.
    dirty_.reset();
    if (area.empty()) {
        return picture_;
    }
    painter_.Clear(area);
    const bool dragging = gesture_ == Gesture::Dragging;
    for (const Item& item : items_) {
        if (!item.cell) {
            continue;
        }
        const gfx::Rect cell = grid_.CellRect(*item.cell);
        // While dragging, selected icons are left out of their cells and drawn only at the drag
        // offset.
        const bool moving = dragging && item.selected;
        const desk::TileLook look{
            .selected = item.selected, .focused = item.entry.name == focus_, .dragged = false};
        if (!moving && Intersects(cell, area)) {
            painter_.PaintTile(item.entry, cell.left, cell.top, look, area);
        }
    }
    if (dragging) {
        for (const Item& item : items_) {
            if (item.selected && item.cell) {
                const gfx::Rect cell = Offset(grid_.CellRect(*item.cell), dragDx_, dragDy_);
                if (Intersects(cell, area)) {
                    painter_.PaintTile(item.entry, cell.left, cell.top,
                                       {.selected = true, .focused = false, .dragged = true}, area);
                }
            }
        }
    }
    if (gesture_ == Gesture::Band && !band_.empty()) {
        painter_.PaintBand(band_, area);
    }
    painter_.CopyOut(area, picture_.image);
    // While icons move or a band is drawn, their box is drawn too.
    ComputeAreas();
    if (dragging) {
        picture_.areas.push_back(DraggedBounds());
    } else if (gesture_ == Gesture::Band) {
        picture_.areas.push_back(band_);
    }
    // Areas are clipped to the canvas, and empty ones are removed, because drag bounds and bands
    // can reach past the edges.
    for (gfx::Rect& r : picture_.areas) {
        r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, canvas.right),
             std::min(r.bottom, canvas.bottom)};
    }
    std::erase_if(picture_.areas, [](const gfx::Rect& r) { return r.empty(); });
    // version goes up on every real repaint, so a reader can tell that the picture changed.
    ++picture_.version;
    return picture_;
}

}  // namespace lumivane
