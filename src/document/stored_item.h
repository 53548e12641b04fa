#pragma once
// The three operations of a stored item, implemented from its one field list.
// A stored class level declares its section tag and its Transfer function:
//
//   SectionTag fireTag{u"DS_FireFX", 3};
//   template <class Io, class Self> static void Transfer(Io& io, Self& self);
//
// and a registered class implements its operations with these helpers:
//
//   void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, fireTag, *this); }
//   void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, fireTag, *this); }
//   void VisitFields(FieldVisitor& v, const char* key) override {
//       VisitItemSection(v, key, fireTag, *this);
//   }
//
// A base level's section is nested inside its derived level's Transfer with
// io.Section("base", self.baseTag, [&](auto& base) { Base::Transfer(base, AsBase<Base>(self)); }).

#include <cstdint>
#include <type_traits>

#include "document/item_io.h"
#include "document/visitor_io.h"

namespace lumivane {

// `self` seen as its base class B, keeping constness.
template <class B, class S>
auto& AsBase(S& self) {
    if constexpr (std::is_const_v<S>) {
        return static_cast<const B&>(self);
    } else {
        return static_cast<B&>(self);
    }
}

// The body of the outermost section; its name and version were read by the caller.
template <class T>
void ReadItemBody(DS_IOF_Virtual& archive, std::uint32_t version, SectionTag& tag, T& self) {
    tag.version = version;
    ItemReader io(archive, version);
    T::Transfer(io, self);
}

template <class T>
void SaveItemSection(DS_IOF_Virtual& archive, const SectionTag& tag, const T& self) {
    ItemWriter io(archive, tag.version);
    io.Section(nullptr, tag, [&](auto& inner) { T::Transfer(inner, self); });
}

template <class T>
void VisitItemSection(FieldVisitor& visitor, const char* key, SectionTag& tag, T& self) {
    auto visit = [&](auto io) {
        io.Section(key, tag, [&](auto& inner) { T::Transfer(inner, self); });
    };
    if (visitor.Supplies()) {
        visit(VisitorIo<true>(visitor, tag.version));
    } else {
        visit(VisitorIo<false>(visitor, tag.version));
    }
}

}  // namespace lumivane
