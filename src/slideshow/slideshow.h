#pragma once
// The root of a scene: its slides in document order and the music playlist
// that runs across them.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/class_registry.h"
#include "document/item.h"
#include "document/stored_item.h"
#include "slideshow/audio_file.h"
#include "slideshow/slide_container.h"

namespace lumivane {

class DS_SlideShow_Light : public DS_IOF_Item {
public:
    SectionTag tag{u"DS_SlideShow_Light", 1};

    std::vector<std::shared_ptr<DS_SlideContainer>> slides;
    std::vector<DS_AudioFile> audioFiles;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.List("slides", self.slides,
                [](auto& eio, auto& slide) { eio.Item(nullptr, slide, SlideRegistry()); });
        io.List("audioFiles", self.audioFiles, [](auto& eio, auto& file) {
            eio.Section(nullptr, file.tag, [&](auto& inner) { DS_AudioFile::Transfer(inner, file); });
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }
};

}  // namespace lumivane
