#pragma once
// Sound items of a slide: the shared level with volume, pan and play mode,
// and the item that plays an embedded WAV file.

#include <cstdint>

#include "document/file_link.h"
#include "objects/ab_obj_constructor.h"
#include "params/media_param.h"

namespace lumivane {

class DS_Sound_Ctrl : public DS_ABObj_Constructor {
  public:
    SectionTag soundTag{u"DS_Sound_Ctrl", 2};

    MediaParamT<std::uint32_t> volume{100};     // 0 ... 100
    MediaParamT<std::uint32_t> pan{50};         // 0 left ... 100 right
    MediaParamT<std::int32_t> mode{0};          // 0 loops while active, else plays now and then
    MediaParamT<std::uint32_t> minInterval{0};  // seconds
    MediaParamT<std::uint32_t> maxInterval{5};  // seconds

    // The base level's section comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("volume", self.volume);
        io.Param("pan", self.pan);
        io.Param("mode", self.mode);
        io.Param("minInterval", self.minInterval);
        io.Param("maxInterval", self.maxInterval);
        io.Section("base", self.abobjTag, [&](auto& base) {
            DS_ABObj_Constructor::Transfer(base, AsBase<DS_ABObj_Constructor>(self));
        });
    }

  protected:
    DS_Sound_Ctrl() = default;
    DS_Sound_Ctrl(const DS_Sound_Ctrl&) = default;
    DS_Sound_Ctrl& operator=(const DS_Sound_Ctrl&) = default;
};

class DS_WAV_Constructor : public DS_Sound_Ctrl {
  public:
    SectionTag wavTag{u"DS_WAV_Constructor", 1};

    DS_FileLink3 wavFile;       // the WAV file's bytes come from the document resources
    float nextPlayTime = 0.0f;  // runtime: slide time of the next play in random mode

    // The base level's section comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("wavFile", self.wavFile);
        io.Section("base", self.soundTag,
                   [&](auto& base) { DS_Sound_Ctrl::Transfer(base, AsBase<DS_Sound_Ctrl>(self)); });
    }

    DS_WAV_Constructor() = default;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
