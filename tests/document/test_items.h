#pragma once
// Small stored item classes that exercise section framing, nesting, lists and
// polymorphic reads the way the scene's own classes do.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/stored_item.h"

namespace lumivane::testing {

// A base class level: its complete section is nested in its derived level's.
class TestBase {
public:
    SectionTag baseTag{u"TestBase", 1};
    std::int32_t signedValue = -7;
    float floatValue = 0.5f;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Signed("signedValue", self.signedValue);
        io.Float("floatValue", self.floatValue);
    }
};

// Polymorphic element; version 2 added `extra`.
class TestThing : public DS_IOF_Item, public TestBase {
public:
    SectionTag tag{u"TestThing", 2};
    ds_string name = u"default";
    std::uint32_t extra = 99;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.baseTag,
                   [&](auto& base) { TestBase::Transfer(base, AsBase<TestBase>(self)); });
        io.String("name", self.name);
        if (io.version >= 2) {
            io.Unsigned("extra", self.extra);
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version) { ReadItemBody(ar, version, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }
};

// A container holding a list of polymorphic things, a link, a GUID and an entry.
class TestContainer : public DS_IOF_Item {
public:
    explicit TestContainer(const ClassRegistry<IOF_Virtual_Reader>& registry)
        : registry_(&registry) {}

    SectionTag tag{u"TestContainer", 1};
    std::vector<std::unique_ptr<DS_IOF_Item>> things;
    FileLinkKey link;
    Guid guid;
    ResourceEntry entry;
    std::uint8_t flag = 0;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.List("things", self.things,
                [&](auto& eio, auto& thing) { eio.Item(nullptr, thing, *self.registry_); });
        io.Link("link", self.link);
        io.GuidValue("guid", self.guid);
        io.Entry("entry", self.entry);
        io.Byte("flag", self.flag);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version) { ReadItemBody(ar, version, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }

private:
    const ClassRegistry<IOF_Virtual_Reader>* registry_;
};

}  // namespace lumivane::testing
