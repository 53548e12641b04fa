#pragma once
// A scene for sound tests: WAV files embedded in the document's resource
// table, the document resources on a null graphics device installed as the
// scene services, and slides from the slideshow tests' maker.

#include <optional>
#include <string>
#include <utility>

#include "document/doc_res_manager.h"
#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/scene_view.h"
#include "document/resource_cache.h"
#include "platform/gfx/null_device.h"
#include "slideshow/scene_fixture.h"
#include "slideshow/slideshow.h"
#include "sound/sound_ctrl.h"
#include "wav_bytes.h"

namespace lumivane::test {

class SoundScene {
  public:
    SoundScene() { CurrentSceneView() = SceneView{}; }

    // Embeds a WAV file under a link of its own name.
    FileLinkKey AddWav(const std::u16string& name, const Bytes& wav) {
        const FileLinkKey key{name, 1};
        ResourceEntry entry;
        entry.name = name;
        entry.data.assign(wav.begin(), wav.end());
        entry.size = static_cast<std::uint32_t>(wav.size());
        stored_.savedFiles.push_back(LinkedFiles{key, {entry}});
        return key;
    }

    // Builds the resources from what was added and installs them.
    void Install() {
        resources_.emplace(std::move(stored_), gfx_, cache_);
        services_.emplace(SceneServices{&gfx_, &*resources_});
    }

  private:
    DS_DocResManager stored_;
    gfx::NullDevice gfx_{320, 240};
    ResourceCache cache_{gfx_};
    std::optional<DocumentResources> resources_;
    std::optional<ScopedSceneServices> services_;
};

// A sound item playing the file under `key`: mode 0 loops while its slide
// shows, any other mode plays once every minInterval ... maxInterval seconds.
inline std::unique_ptr<DS_WAV_Constructor> MakeSoundItem(const FileLinkKey& key, std::int32_t mode,
                                                         std::uint32_t minInterval = 0,
                                                         std::uint32_t maxInterval = 5) {
    auto item = std::make_unique<DS_WAV_Constructor>();
    item->wavFile.Set(key, nullptr);
    item->mode.Set(mode, nullptr);
    item->minInterval.Set(minInterval, nullptr);
    item->maxInterval.Set(maxInterval, nullptr);
    return item;
}

}  // namespace lumivane::test
