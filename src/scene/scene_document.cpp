/*
 * Reads and writes a whole scene document in one forward pass: the header string, then the root
 * slideshow section, then the resource table section. Loading goes through an ItemReader over the
 * byte span and reports the offset where the resource table ended. Saving writes the same three
 * parts, in the same order, through each part's own Save.
 */
#include "scene/scene_document.h"

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/item_io.h"

namespace lumivane {

LoadedSceneDocument LoadSceneDocument(std::span<const std::uint8_t> bytes) {
    // Referencing the registration table keeps it (and its registrations) linked in.
    if (RegisteredSceneClassCount() == 0) {
        throw FormatError(0, "no scene classes are registered");
    }
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(buffer);
    ItemReader io(archive, 0);

    LoadedSceneDocument loaded;
    SceneDocument& doc = loaded.document;
    io.String("header", doc.header);
    // Taken before the root section is read, so a document without slides is reported at the start
    // of the root section rather than after it.
    const std::size_t rootStart = buffer.Offset();
    io.Section("root", doc.root.tag,
               [&](auto& inner) { DS_SlideShow_Light::Transfer(inner, doc.root); });
    if (doc.root.slides.empty()) {
        throw FormatError(rootStart, "the document holds no slides");
    }
    io.Section("resources", doc.resources.tag,
               [&](auto& inner) { DS_DocResManager::Transfer(inner, doc.resources); });
    loaded.end = buffer.Offset();
    return loaded;
}

std::vector<std::uint8_t> SaveSceneDocument(const SceneDocument& document) {
    DS_IOF_W archive;
    archive.WriteString(document.header);
    document.root.Save(archive);
    document.resources.Save(archive);
    return archive.TakeBytes();
}

}  // namespace lumivane
