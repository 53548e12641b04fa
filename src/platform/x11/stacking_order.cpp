/*
 * Maintains a bottom-first vector of root children and answers stacking questions by a linear
 * search on id. Mutators find the entry and either change it in place or move it; they do nothing
 * for an unknown id. PlaceAbove and RaiseToTop mirror configure and circulate events, and Add
 * treats a repeated id as a move to the top. The queries look only above or below the window's own
 * position, so their answers are only as good as the events fed in since Reset.
 */
#include "platform/x11/stacking_order.h"

#include <algorithm>
#include <utility>

namespace lumivane::x11 {

namespace {
// A template, so one search serves both const and non-const entries_ and returns the matching
// iterator type.
template <typename Entries>
auto FindIn(Entries& entries, unsigned long id) {
    return std::find_if(entries.begin(), entries.end(),
                        [id](const StackingOrder::Entry& entry) { return entry.id == id; });
}
}  // namespace

const StackingOrder::Entry* StackingOrder::Find(unsigned long id) const {
    const auto it = FindIn(entries_, id);
    return it == entries_.end() ? nullptr : &*it;
}

// Takes over the list as given; the first element is the bottom of the stack.
void StackingOrder::Reset(std::vector<Entry> bottomToTop) {
    entries_ = std::move(bottomToTop);
}

void StackingOrder::Add(const Entry& entry) {
    // Events that overlap the initial query may announce a window twice.
    Remove(entry.id);
    // The new entry goes on top, after any earlier copy of the same id has been dropped.
    entries_.push_back(entry);
}

void StackingOrder::Remove(unsigned long id) {
    const auto it = FindIn(entries_, id);
    if (it != entries_.end())
        entries_.erase(it);
}

void StackingOrder::PlaceAbove(unsigned long id, unsigned long sibling) {
    const auto it = FindIn(entries_, id);
    if (it == entries_.end())
        return;
    // The entry is copied before erase, because erasing invalidates the iterator.
    const Entry entry = *it;
    entries_.erase(it);
    // An unknown sibling counts as the bottom: the wallpaper then errs towards
    // lowering itself once more, which is harmless.
    auto at = sibling == 0 ? entries_.end() : FindIn(entries_, sibling);
    at = at == entries_.end() ? entries_.begin() : at + 1;
    entries_.insert(at, entry);
}

void StackingOrder::RaiseToTop(unsigned long id) {
    const auto it = FindIn(entries_, id);
    if (it != entries_.end())
        std::rotate(it, it + 1, entries_.end());
}

void StackingOrder::SetMapped(unsigned long id, bool mapped) {
    const auto it = FindIn(entries_, id);
    if (it != entries_.end())
        it->mapped = mapped;
}

void StackingOrder::SetRect(unsigned long id, const ScreenRect& rect) {
    const auto it = FindIn(entries_, id);
    if (it != entries_.end())
        it->rect = rect;
}

void StackingOrder::Move(unsigned long id, int x, int y) {
    const auto it = FindIn(entries_, id);
    if (it != entries_.end()) {
        it->rect.x = x;
        it->rect.y = y;
    }
}

void StackingOrder::SetKind(unsigned long id, bool desktop, bool inputOnly, bool translucent) {
    const auto it = FindIn(entries_, id);
    if (it != entries_.end()) {
        it->desktop = desktop;
        it->inputOnly = inputOnly;
        it->translucent = translucent;
    }
}

bool StackingOrder::DesktopWindowAbove(unsigned long id) const {
    const auto self = FindIn(entries_, id);
    // Only entries after id, that is higher in the stack, are checked.
    return self != entries_.end() && std::any_of(self + 1, entries_.end(), [](const Entry& e) {
               return e.mapped && e.desktop;
           });
}

bool StackingOrder::HidesAnything(unsigned long id) const {
    const auto self = FindIn(entries_, id);
    if (self == entries_.end())
        return false;
    // Entries before id lie below it. A mapped, visible, non-desktop window there that overlaps id
    // means id sits higher than it should; translucency is not considered here.
    return std::any_of(entries_.begin(), self, [&self](const Entry& below) {
        return below.mapped && !below.desktop && !below.inputOnly &&
               Overlaps(below.rect, self->rect);
    });
}

unsigned long StackingOrder::TopDesktopWindow(unsigned long id) const {
    // Walks from the top down, so the first match is the topmost desktop window.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->id != id && it->mapped && it->desktop)
            return it->id;
    }
    return 0;
}

bool StackingOrder::Covered(unsigned long id, std::span<const ScreenRect> areas) const {
    const auto self = FindIn(entries_, id);
    if (self == entries_.end())
        return false;
    std::vector<ScreenRect> above;
    for (auto it = self + 1; it != entries_.end(); ++it) {
        // Translucent windows are left out because something behind them may still show;
        // input-only and desktop windows are left out as well.
        if (it->mapped && !it->desktop && !it->inputOnly && !it->translucent)
            above.push_back(it->rect);
    }
    // all_of is true for an empty list, so no areas counts as covered.
    return std::all_of(areas.begin(), areas.end(),
                       [&above](const ScreenRect& area) { return Covers(above, area); });
}

}  // namespace lumivane::x11
