#pragma once
// One entry of the music playlist: a title and the music file, named by its
// path and, when the document embeds it, carrying its bytes.

#include <cstdint>

#include "document/item.h"
#include "document/stored_item.h"

namespace lumivane {

class DS_AudioFile : public DS_IOF_Item {
  public:
    SectionTag tag{u"DS_AudioFile", 1};
    ds_string title;  // shown by the authoring tool only
    NamedBlob file;   // name: the file's path; bytes: its contents when embedded

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.String("title", self.title);
        io.Blob("file", self.file);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }
};

}  // namespace lumivane
