/*
 * Builds the sample scene document in memory: one slide per registered layer class, a new object
 * of every registered constructor class on the first slide, one music entry, and a few
 * linked-file, frame-time, saved-file and brush resources. The document is saved, dumped to JSON,
 * has its mask and bump ids renumbered, and is built back into bytes with BuildDocument. The
 * result therefore takes the same path as a user's JSON scene.
 */
#include "sample_document.h"

#include <memory>

#include <cstdio>

#include "document/class_registry.h"
#include "scene/scene_document.h"
#include "scene_json.h"

namespace lumivane::tools {

namespace {

// size is taken from the copied bytes, so the two always agree.
ResourceEntry Entry(std::uint32_t id, const ds_string& module, const ds_string& name,
                    std::initializer_list<std::uint8_t> bytes) {
    ResourceEntry entry;
    entry.id = id;
    entry.module = module;
    entry.name = name;
    entry.data = ByteVector(bytes);
    entry.size = static_cast<std::uint32_t>(entry.data.size());
    return entry;
}

// Objects of this class go into the slide's sound list instead of its object list.
bool IsSoundClass(const ds_string& name) { return name == u"DS_WAV_Constructor"; }

// New items get random mask ids; the sample numbers them instead, so that it
// is the same document every time.
void NumberGuids(Json& value, unsigned& next) {
    // Walks objects and arrays depth first. Each string-valued maskId or bumpId, at any depth,
    // gets the next counter value as the last twelve hex digits of a fixed-prefix id: the first
    // ends in 000000000001, the second in 000000000002.
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if ((key == "maskId" || key == "bumpId") && member.is_string()) {
                char text[40];
                std::snprintf(text, sizeof text, "{5A4D504C-0000-4000-8000-%012X}", next++);
                member = text;
            } else {
                NumberGuids(member, next);
            }
        }
    } else if (value.is_array()) {
        for (Json& element : value) {
            NumberGuids(element, next);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> SampleDocument() {
    SceneDocument doc;
    int slideNumber = 1;
    for (const auto& [layerName, layerReader] : LayerRegistry().Entries()) {
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->name.value = u"Slide " + FromUtf8(std::to_string(slideNumber++)) + u" (" + layerName + u")";
        slide->showTime.value = 180;
        slide->layer = layerReader->New();
        doc.root.slides.push_back(std::move(slide));
    }
    // Requires at least one registered layer class, since the first slide is taken with front().
    DS_SlideContainer& first = *doc.root.slides.front();
    for (const auto& [name, reader] : ConstructorRegistry().Entries()) {
        (IsSoundClass(name) ? first.sounds : first.objects).push_back(reader->New());
    }

    DS_AudioFile music;
    music.title = u"Evening";
    music.file.name = u"C:\\Music\\evening.ogg";
    doc.root.audioFiles.push_back(std::move(music));

    // The picture and its frame times share this key, which links them.
    const FileLinkKey lake{u"C:\\Pictures\\lake.jpg", 1262304000};
    LinkedFiles picture;
    picture.key = lake;
    picture.entries.push_back(Entry(0, u"", lake.path, {0xFF, 0xD8, 0xFF, 0xD9}));
    doc.resources.images.push_back(std::move(picture));
    LinkedFiles border;
    border.key = FileLinkKey{u"common_res.dll", 6};
    border.entries.push_back(Entry(6, u"common_res.dll", u"", {'B', 'M', 0, 0}));
    doc.resources.images.push_back(std::move(border));
    LinkedFrameTimes times;
    times.key = lake;
    times.times = {0.5f, 1.25f};
    doc.resources.frameTimes.push_back(std::move(times));
    LinkedFiles effect;
    effect.key = FileLinkKey{u"common_res.dll", 63};
    effect.entries.push_back(Entry(63, u"common_res.dll", u"", {'f', 'x'}));
    doc.resources.savedFiles.push_back(std::move(effect));
    BrushRecord brush;
    brush.guid = *Guid::Parse(u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    brush.flag = 1;
    brush.blob.data = ByteVector{0x89, 'P', 'N', 'G'};
    brush.blob.size = 4;
    doc.resources.brushes.push_back(std::move(brush));

    // Items made with New() carry random mask ids, so the dump is renumbered before it is built
    // back into bytes.
    Json json = DumpDocument(SaveSceneDocument(doc), {});
    unsigned next = 1;
    NumberGuids(json, next);
    return BuildDocument(json, ".");
}

}  // namespace lumivane::tools
