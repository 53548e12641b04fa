#pragma once
// Class sections: every class level of a stored object is its class name, its
// class version, then its fields. These helpers frame a section and record
// which class was being read when a FormatError passes through.

#include <cstdint>
#include <string_view>

#include "document/archive.h"
#include "document/format_error.h"

namespace lumivane {

struct SectionHeader {
    ds_string className;
    std::uint32_t version = 0;
};

SectionHeader ReadSectionHeader(DS_IOF_Virtual& archive);
void WriteSectionHeader(DS_IOF_Virtual& archive, std::u16string_view className,
                        std::uint32_t version);

// Runs `readBody()`; a FormatError escaping it is tagged with `className`
// unless an inner section already tagged it.
template <class ReadBody>
void WithinSection(const ds_string& className, ReadBody&& readBody) {
    try {
        readBody();
    } catch (FormatError& error) {
        error.SetClassIfUnset(ToUtf8(className));
        throw;
    }
}

// Fixed-class read: the stored class name is ignored; `item` reads its body
// with the stored version.
template <class T>
void ReadFixedSection(DS_IOF_Virtual& archive, T& item) {
    const SectionHeader header = ReadSectionHeader(archive);
    WithinSection(header.className, [&] { item.Read(archive, header.version); });
}

}  // namespace lumivane
