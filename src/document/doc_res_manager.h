#pragma once
// The document's resource table: every file the scene needs travels in the
// last section of the document. This holds the four tables as stored; the
// runtime lookups (textures, effects, fonts, brush objects) are built from
// them when the scene starts.

#include <cstdint>
#include <vector>

#include "document/file_link_key.h"
#include "document/guid.h"
#include "document/item.h"
#include "document/stored_item.h"

namespace lumivane {

// The files of one link: several entries make an image sequence.
struct LinkedFiles {
    FileLinkKey key;
    std::vector<ResourceEntry> entries;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Link("key", self.key);
        io.List("entries", self.entries, [](auto& eio, auto& entry) { eio.Entry(nullptr, entry); });
    }
};

// Frame times (seconds) of an image sequence.
struct LinkedFrameTimes {
    FileLinkKey key;
    std::vector<float> times;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Link("key", self.key);
        io.List("times", self.times, [](auto& eio, auto& time) { eio.Float(nullptr, time); });
    }
};

// A brush mask picture (PNG in documents), keyed by its GUID.
struct BrushRecord {
    Guid guid;
    ds_string name;
    std::uint8_t flag = 0;
    NamedBlob blob;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.GuidValue("guid", self.guid);
        io.String("name", self.name);
        io.Byte("flag", self.flag);
        io.Blob("blob", self.blob);
    }
};

class DS_DocResManager : public DS_IOF_Item {
public:
    SectionTag tag{u"DS_DocResManager", 3};

    std::vector<LinkedFiles> images;  // pictures
    std::vector<LinkedFrameTimes> frameTimes;
    std::vector<LinkedFiles> savedFiles;  // other files (effects, sounds, meshes): version 2 on
    std::vector<BrushRecord> brushes;     // version 3 on

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.List("images", self.images, Row<LinkedFiles>);
        io.List("frameTimes", self.frameTimes, Row<LinkedFrameTimes>);
        if (io.version >= 2) {
            io.List("files", self.savedFiles, Row<LinkedFiles>);
        }
        if (io.version >= 3) {
            io.List("brushes", self.brushes, Row<BrushRecord>);
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }

private:
    // One table row: a composite value of its own.
    template <class RowType>
    static constexpr auto Row = [](auto& io, auto& row) {
        io.Object(nullptr, [&] { RowType::Transfer(io, row); });
    };
};

}  // namespace lumivane
