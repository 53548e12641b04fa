#pragma once
// Small stored item classes that exercise section framing, nesting, lists and
// polymorphic reads the way the scene's own classes do.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/class_registry.h"
#include "document/file_link_key.h"
#include "document/guid.h"
#include "document/list_io.h"

namespace lumivane::testing {

// A base-class section nested inside its derived class's section.
struct TestBase {
    std::int32_t signedValue = -7;
    float floatValue = 0.5f;

    void Read(DS_IOF_Virtual& ar, std::uint32_t /*version*/) {
        ar.ReadSigned(signedValue);
        ar.ReadFloat(floatValue);
    }
    void Write(DS_IOF_Virtual& ar) const {
        WriteSectionHeader(ar, u"TestBase", 1);
        ar.WriteSigned(signedValue);
        ar.WriteFloat(floatValue);
    }
};

// Polymorphic element; version 2 added `extra`.
class TestThing : public DS_IOF_Item {
public:
    std::uint32_t readVersion = 0;
    TestBase base;
    ds_string name = u"default";
    std::uint32_t extra = 99;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version) {
        readVersion = version;
        ReadFixedSection(ar, base);
        ar.ReadString(name);
        if (version >= 2) {
            ar.ReadUnsigned(extra);
        }
    }
    void Save(DS_IOF_Virtual& ar) const override {
        WriteSectionHeader(ar, u"TestThing", readVersion);
        base.Write(ar);
        ar.WriteString(name);
        if (readVersion >= 2) {
            ar.WriteUnsigned(extra);
        }
    }
};

// A container holding a list of polymorphic things, a link, a GUID and an entry.
class TestContainer : public DS_IOF_Item {
public:
    explicit TestContainer(const ClassRegistry<IOF_Virtual_Reader>& registry)
        : registry_(&registry) {}

    std::vector<std::unique_ptr<DS_IOF_Item>> things;
    FileLinkKey link;
    Guid guid;
    ResourceEntry entry;
    std::uint8_t flag = 0;

    void Read(DS_IOF_Virtual& ar, std::uint32_t /*version*/) {
        ReadList(ar, things, [&](DS_IOF_Virtual& a) { return ReadPolymorphicSection(a, *registry_); });
        link = ReadFileLinkKey(ar);
        guid = ReadGuid(ar);
        ar.ReadResourceEntry(entry);
        ar.ReadByte(flag);
    }
    void Save(DS_IOF_Virtual& ar) const override {
        WriteSectionHeader(ar, u"TestContainer", 1);
        WriteList(ar, things, [](DS_IOF_Virtual& a, const auto& thing) { thing->Save(a); });
        WriteFileLinkKey(ar, link);
        WriteGuid(ar, guid);
        ar.WriteResourceEntry(entry);
        ar.WriteByte(flag);
    }

private:
    const ClassRegistry<IOF_Virtual_Reader>* registry_;
};

}  // namespace lumivane::testing
