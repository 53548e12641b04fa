#include "sound/sound_ctrl.h"

#include <string>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "params/scene_random.h"
#include "platform/system/diagnostics.h"
#include "sound/sound_levels.h"
#include "sound/sound_object.h"
#include "sound/wav_file.h"

namespace lumivane {

std::unique_ptr<DS_ABObj> DS_Sound_Ctrl::CreateObject() {
    std::unique_ptr<DS_Sound_Ctrl> copy = Clone();
    DS_Sound_Ctrl& control = *copy;
    auto object = std::make_unique<DS_Sound>(std::move(copy));
    control.Load();
    return object;
}

void DS_WAV_Constructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, wavTag, *this);
}

void DS_WAV_Constructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, wavTag, *this);
}

void DS_WAV_Constructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, wavTag, *this);
}

// Only prepares the buffer. Playing a looping sound here would start the
// looping sounds of every slide at scene start-up; Start plays it when its
// slide is shown.
void DS_WAV_Constructor::Load() {
    audio::SoundDevice* device = CurrentSoundDevice();
    DocumentResources* resources = CurrentSceneServices().resources;
    if (device == nullptr || !device->available() || resources == nullptr) {
        return;
    }
    if (wavFile.empty()) {
        Diagnose("a sound item names no file; it stays silent");
        return;
    }
    const std::string file = ToUtf8(wavFile.key().path);
    const ResourceEntry* entry = resources->GetFileData(wavFile.key());
    if (entry == nullptr || entry->data.empty()) {
        Diagnose("the sound \"" + file + "\" is not in the scene document; it stays silent");
        return;
    }
    std::string why;
    const std::optional<WavSound> wav = ParseWav(entry->data, &why);
    if (!wav) {
        Diagnose("the sound \"" + file + "\" stays silent: " + why);
        return;
    }
    buffer = device->CreateBuffer(wav->format, wav->samples);
    buffer.SetVolume(SoundVolumeLevel(volume.value));
    buffer.SetPan(SoundPanLevel(pan.value));
}

void DS_WAV_Constructor::Start() {
    if (mode.value == 0) {
        buffer.Rewind();
        buffer.Play(true);
    }
}

void DS_WAV_Constructor::Stop() {
    buffer.Stop();
}

void DS_WAV_Constructor::PlayOnce() {
    buffer.Rewind();
    buffer.Play(false);
}

// The interval is drawn even when there is nothing to play, so that a scene
// draws the same random numbers with or without a sound device.
void DS_WAV_Constructor::Tick(SceneTime time) {
    if (mode.value == 0 || !(time > nextPlayTime)) {
        return;
    }
    if (buffer.Rewind()) {
        buffer.Play(false);
    }
    nextPlayTime = time + SceneRandRange(static_cast<float>(minInterval.value),
                                         static_cast<float>(maxInterval.value));
}

std::unique_ptr<DS_Sound_Ctrl> DS_WAV_Constructor::Clone() const {
    return std::make_unique<DS_WAV_Constructor>(*this);
}

}  // namespace lumivane
