#pragma once
// Document encodings of the parameter value types: each value is written with
// the archive kind that matches its type, with no framing of its own.
//   int32 -> Signed, uint32 -> Unsigned, Vector3 -> three Floats,
//   Point -> Pair64 (x low, y high), ds_string -> String.
// Reads raise the archive's FormatError when the data ends early.

#include <cstdint>

#include "document/archive.h"
#include "document/ds_string.h"
#include "params/point.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

void ReadValue(DS_IOF_Virtual& archive, std::int32_t& out);
void ReadValue(DS_IOF_Virtual& archive, std::uint32_t& out);
void ReadValue(DS_IOF_Virtual& archive, Vector3& out);
void ReadValue(DS_IOF_Virtual& archive, Point& out);
// A stored empty string yields an empty `out`, whatever it held before.
void ReadValue(DS_IOF_Virtual& archive, ds_string& out);

void WriteValue(DS_IOF_Virtual& archive, std::int32_t value);
void WriteValue(DS_IOF_Virtual& archive, std::uint32_t value);
void WriteValue(DS_IOF_Virtual& archive, const Vector3& value);
void WriteValue(DS_IOF_Virtual& archive, const Point& value);
void WriteValue(DS_IOF_Virtual& archive, const ds_string& value);

// The same values as the scene tools see them: numbers and strings as
// themselves, vectors as arrays of three floats, points as {x, y}.
class FieldVisitor;
void VisitValue(FieldVisitor& visitor, const char* key, std::int32_t& value);
void VisitValue(FieldVisitor& visitor, const char* key, std::uint32_t& value);
void VisitValue(FieldVisitor& visitor, const char* key, ds_string& value);
void VisitValue(FieldVisitor& visitor, const char* key, Vector3& value);
void VisitValue(FieldVisitor& visitor, const char* key, Point& value);

}  // namespace lumivane
