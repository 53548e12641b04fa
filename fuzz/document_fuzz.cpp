// Feeds arbitrary bytes to the whole document loader: header, root slideshow
// with every registered class, and the resource table. Only the document
// format error may escape.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/format_error.h"
#include "scene/scene_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        lumivane::LoadSceneDocument(std::span(data, size));
    } catch (const lumivane::FormatError&) {
        // The expected outcome for damaged data.
    }
    return 0;
}
