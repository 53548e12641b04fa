#include "document/file_link.h"

namespace lumivane {

namespace {
// Numbers the file entries that become links; process-wide, as the keys they
// make must differ for the life of the process.
std::int64_t NextEntryNumber() {
    static std::int64_t counter = 0;
    return counter++;
}
}  // namespace

DS_FileLink3::DS_FileLink3(const ResourceEntry& entry)
    : MediaParamTB<FileLinkKey>(entry.id != 0 ? FileLinkKey{entry.module, entry.id}
                                              : FileLinkKey{entry.name, NextEntryNumber()}) {}

}  // namespace lumivane
