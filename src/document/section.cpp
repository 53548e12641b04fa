/*
 * Frames each class section as its name string followed by its version count, so reading must take
 * them in the same order writing puts them.
 */
#include "document/section.h"

namespace lumivane {

SectionHeader ReadSectionHeader(DS_IOF_Virtual& archive) {
    SectionHeader header;
    archive.ReadString(header.className);
    archive.ReadCount(header.version);
    return header;
}

void WriteSectionHeader(DS_IOF_Virtual& archive, std::u16string_view className,
                        std::uint32_t version) {
    archive.WriteString(ds_string(className));
    archive.WriteCount(version);
}

}  // namespace lumivane
