/*
 * Runs one slide. StartUp turns the constructors read from the document into runtime objects once;
 * Start makes the slide current; Update and Render drive it each frame; Stop and OnLostDevice
 * release its sounds and device resources. Without a layer, Start and Render do nothing and Update
 * moves only the objects and sounds.
 */
#include "slideshow/slide_container.h"

#include "document/scene_services.h"
#include "objects/ab_obj_constructor.h"
#include "platform/gfx/device.h"

namespace lumivane {

namespace {

// Items that are not DS_ABObj_Constructor are skipped. The list is emptied either way, so
// afterwards the slide's content lives only in the runtime vectors.
void CreateObjects(std::vector<std::unique_ptr<DS_IOF_Item>>& constructors,
                   std::vector<std::shared_ptr<DS_ABObj>>& out) {
    for (auto& item : constructors) {
        auto* constructor = dynamic_cast<DS_ABObj_Constructor*>(item.get());
        if (constructor == nullptr) {
            continue;
        }
        // A family without run-time behaviour yet makes no object.
        if (std::unique_ptr<DS_ABObj> object = constructor->CreateObject()) {
            out.push_back(std::move(object));
        }
    }
    constructors.clear();
}

}  // namespace

void DS_SlideContainer::StartUp() {
    if (startedUp_) {
        return;
    }
    startedUp_ = true;
    if (layer) {
        layer->InitResources();
        // A 1×1 size until Start supplies the back buffer's size.
        layer->SetSceneSize(1, 1);
    }
    CreateObjects(objects, runtimeObjects);
    CreateObjects(sounds, runtimeSounds);
}

void DS_SlideContainer::Start() {
    if (!layer) {
        return;
    }
    if (gfx::Device* device = CurrentSceneServices().device) {
        const gfx::BackBufferDesc desc = device->backBufferDesc();
        // A zero width means there is no usable back buffer, so the layer keeps its previous scene
        // size.
        if (desc.width != 0) {
            layer->SetSceneSize(static_cast<std::int32_t>(desc.width),
                                static_cast<std::int32_t>(desc.height));
        }
    }
    layer->Activate();
    for (const auto& object : runtimeObjects) {
        if (DS_ABObj_Constructor* constructor = object->constructor()) {
            constructor->Restart();
        }
    }
    layer->OnResetDevice();
    for (const auto& sound : runtimeSounds) {
        sound->SetActive(true);
    }
}

void DS_SlideContainer::Stop() {
    for (const auto& sound : runtimeSounds) {
        sound->SetActive(false);
    }
}

void DS_SlideContainer::Update(SceneTime time) {
    if (layer) {
        layer->Update(time);
    }
    for (const auto& object : runtimeObjects) {
        object->Update(time);
    }
    for (const auto& sound : runtimeSounds) {
        sound->Update(time);
    }
}

void DS_SlideContainer::Render() {
    if (!layer) {
        return;
    }
    // One copy if the layer needs offscreen drawing, plus one for each object that needs a source
    // copy. For example, such a layer with two such objects gives 3; the offscreen target is begun
    // only when the count is above 0.
    std::int32_t copies = layer->NeedsOffscreen() ? 1 : 0;
    for (const auto& object : runtimeObjects) {
        copies += object->NeedsSourceCopy() ? 1 : 0;
    }
    if (copies > 0) {
        layer->BeginOffscreen();
    }
    layer->DrawPicture(0);
    layer->DrawItems(runtimeObjects, copies);
    layer->DrawBorders();
}

void DS_SlideContainer::OnLostDevice() {
    if (layer) {
        layer->OnLostDevice();
    }
}

}  // namespace lumivane
