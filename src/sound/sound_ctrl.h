#pragma once
// Sound items of a slide: the shared level with volume, pan and play mode,
// and the item that plays an embedded WAV file. At run time each item makes a
// sound object (DS_Sound) that owns a copy of the item and drives it: the
// slide starts and stops it, each frame ticks it. Main thread only; a sound
// that cannot be loaded (no sound device, no file, a damaged file) is silent.

#include <cstdint>
#include <memory>

#include "document/file_link.h"
#include "objects/ab_obj_constructor.h"
#include "params/media_param.h"
#include "params/scene_time.h"
#include "platform/audio/sound_device.h"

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

    // Clones this item, hands the clone to a new sound object and loads it.
    std::unique_ptr<DS_ABObj> CreateObject() override;

    // Makes the sound ready to play; nothing plays yet.
    virtual void Load() = 0;
    // The slide is shown: a looping sound (mode 0) plays from its beginning.
    virtual void Start() = 0;
    // The slide is left: the sound stops.
    virtual void Stop() = 0;
    // Plays once from the beginning.
    virtual void PlayOnce() = 0;
    // Each frame while active, at `time` seconds of the scene clock: a sound
    // of the random mode plays once when its next play time has passed.
    virtual void Tick(SceneTime time) = 0;
    virtual std::unique_ptr<DS_Sound_Ctrl> Clone() const = 0;

  protected:
    DS_Sound_Ctrl() = default;
    DS_Sound_Ctrl(const DS_Sound_Ctrl&) = default;
    DS_Sound_Ctrl& operator=(const DS_Sound_Ctrl&) = default;
};

class DS_WAV_Constructor : public DS_Sound_Ctrl {
  public:
    SectionTag wavTag{u"DS_WAV_Constructor", 1};

    DS_FileLink3 wavFile;       // the WAV file's bytes come from the document resources
    SceneTime nextPlayTime = 0;  // runtime: scene time of the next play in random mode
    audio::SoundBuffer buffer;  // runtime: the loaded sound, shared by copies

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

    // Reads the WAV file through the scene's document resources into a
    // buffer of the process-wide sound device, at the item's volume and pan.
    void Load() override;
    void Start() override;
    void Stop() override;
    void PlayOnce() override;
    void Tick(SceneTime time) override;
    std::unique_ptr<DS_Sound_Ctrl> Clone() const override;
};

}  // namespace lumivane
