#pragma once
// How items name a file: a source path and its modification time, or a
// resource module's file name and a numeric resource id. An empty path means
// no file. Keys order by path (code units), then by number.

#include <compare>
#include <cstdint>

#include "document/archive.h"

namespace lumivane {

// The resource module that holds the default effect programs and images.
inline constexpr char16_t kCommonResources[] = u"common_res.dll";

struct FileLinkKey {
    ds_string path;
    std::int64_t number = 0;

    friend auto operator<=>(const FileLinkKey&, const FileLinkKey&) = default;
    friend bool operator==(const FileLinkKey&, const FileLinkKey&) = default;
};

// Stored as a string followed by a 64-bit integer.
FileLinkKey ReadFileLinkKey(DS_IOF_Virtual& archive);
void WriteFileLinkKey(DS_IOF_Virtual& archive, const FileLinkKey& key);

// The same, in the overload set that parameters use for their values.
inline void ReadValue(DS_IOF_Virtual& archive, FileLinkKey& out) { out = ReadFileLinkKey(archive); }
inline void WriteValue(DS_IOF_Virtual& archive, const FileLinkKey& value) {
    WriteFileLinkKey(archive, value);
}

class FieldVisitor;
// Shown to the tools as {"path": ..., "number": ...}.
void VisitValue(FieldVisitor& visitor, const char* key, FileLinkKey& value);

}  // namespace lumivane
