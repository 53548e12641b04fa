/*
 * Reads, writes and shows a FileLinkKey, always as its path and then its number, so each read
 * consumes exactly what a write produced.
 */
#include "document/file_link_key.h"

#include "document/field_visitor.h"

namespace lumivane {

FileLinkKey ReadFileLinkKey(DS_IOF_Virtual& archive) {
    FileLinkKey key;
    archive.ReadString(key.path);
    archive.ReadInt64(key.number);
    return key;
}

void WriteFileLinkKey(DS_IOF_Virtual& archive, const FileLinkKey& key) {
    archive.WriteString(key.path);
    archive.WriteInt64(key.number);
}

void VisitValue(FieldVisitor& visitor, const char* key, FileLinkKey& value) {
    visitor.BeginObject(key);
    // Keys match the struct's field names.
    visitor.String("path", value.path);
    visitor.Int64("number", value.number);
    visitor.EndObject();
}

}  // namespace lumivane
