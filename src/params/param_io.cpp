/*
 * Encodes parameter values into an archive and decodes them back, one overload per type, with each
 * Read taking fields in the order its Write puts them.
 */
#include "params/param_io.h"

#include <utility>

namespace lumivane {

void ReadValue(DS_IOF_Virtual& archive, std::int32_t& out) {
    archive.ReadSigned(out);
}
void ReadValue(DS_IOF_Virtual& archive, std::uint32_t& out) {
    archive.ReadUnsigned(out);
}

// A vector is three floats, x, y, z, the same order WriteValue uses.
void ReadValue(DS_IOF_Virtual& archive, Vector3& out) {
    archive.ReadFloat(out.x);
    archive.ReadFloat(out.y);
    archive.ReadFloat(out.z);
}

// A point travels as one 64-bit pair, x from the low half and y from the high; the casts keep the
// bits, so 0xFFFFFFFF reads back as -1.
void ReadValue(DS_IOF_Virtual& archive, Point& out) {
    Pair64 pair;
    archive.ReadPair64(pair);
    out.x = static_cast<std::int32_t>(pair.low);
    out.y = static_cast<std::int32_t>(pair.high);
}

void ReadValue(DS_IOF_Virtual& archive, ds_string& out) {
    // The archive leaves its target untouched for an empty string.
    ds_string text;
    archive.ReadString(text);
    // Assigning from a fresh string means an empty stored string leaves `out` empty instead of
    // keeping its old text.
    out = std::move(text);
}

void WriteValue(DS_IOF_Virtual& archive, std::int32_t value) {
    archive.WriteSigned(value);
}
void WriteValue(DS_IOF_Virtual& archive, std::uint32_t value) {
    archive.WriteUnsigned(value);
}

void WriteValue(DS_IOF_Virtual& archive, const Vector3& value) {
    archive.WriteFloat(value.x);
    archive.WriteFloat(value.y);
    archive.WriteFloat(value.z);
}

void WriteValue(DS_IOF_Virtual& archive, const Point& value) {
    // Negative coordinates are written as their unsigned bit patterns, which the point reader
    // turns back into the same signed values.
    archive.WritePair64(
        Pair64{static_cast<std::uint32_t>(value.x), static_cast<std::uint32_t>(value.y)});
}

void WriteValue(DS_IOF_Virtual& archive, const ds_string& value) {
    archive.WriteString(value);
}

}  // namespace lumivane
