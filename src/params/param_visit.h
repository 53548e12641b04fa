#pragma once
// How each parameter kind appears to a FieldVisitor (the scene tools):
// numbers and strings as themselves, vectors as arrays of three floats,
// points as {x, y}, rectangles, quads and fonts as their stored fields.
// When the visitor supplies values they are stored through Set, so derived
// values follow as they do after a document read.

#include <cstdint>

#include "document/field_visitor.h"
#include "params/font_media_param.h"
#include "params/media_param.h"
#include "params/media_quad.h"
#include "params/media_rectangle.h"
#include "params/point.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

void VisitValue(FieldVisitor& visitor, const char* key, std::int32_t& value);
void VisitValue(FieldVisitor& visitor, const char* key, std::uint32_t& value);
void VisitValue(FieldVisitor& visitor, const char* key, ds_string& value);
void VisitValue(FieldVisitor& visitor, const char* key, Vector3& value);
void VisitValue(FieldVisitor& visitor, const char* key, Point& value);

template <class T>
void VisitParam(FieldVisitor& visitor, const char* key, MediaParamTB<T>& param) {
    T value = param.value;
    VisitValue(visitor, key, value);
    if (visitor.Supplies()) {
        param.Set(value, nullptr);
    }
}

void VisitParam(FieldVisitor& visitor, const char* key, MediaRectangle& rectangle);
void VisitParam(FieldVisitor& visitor, const char* key, MediaQuad& quad);
void VisitParam(FieldVisitor& visitor, const char* key, FontMediaParam& font);

}  // namespace lumivane
