#pragma once
// A whole scene document: a header string, the root slideshow and the
// resource table, in that order. Loading is one bounded forward pass; any
// fault of the bytes raises FormatError.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/doc_res_manager.h"
#include "slideshow/slideshow.h"

namespace lumivane {

struct SceneDocument {
    ds_string header = u"QRN v 4.0.0";  // read and kept, never interpreted
    DS_SlideShow_Light root;
    DS_DocResManager resources;
};

struct LoadedSceneDocument {
    SceneDocument document;
    // Offset just past the resource table. The player ignores any bytes
    // after it; the tools keep them.
    std::size_t end = 0;
};

// A document with no slides is a format error too: there is nothing to play.
LoadedSceneDocument LoadSceneDocument(std::span<const std::uint8_t> bytes);

// The document's bytes, each item written with the version it carries.
std::vector<std::uint8_t> SaveSceneDocument(const SceneDocument& document);

// The class names the registries know, for the tools; registration runs
// before main, in the order of the registration table.
std::size_t RegisteredSceneClassCount();

}  // namespace lumivane
