/*
 * Maps each parameter value onto a FieldVisitor's calls. Plain numbers and strings go straight to
 * the matching visitor call. Vectors, points, rectangles, quads and fonts first send a Hint with
 * their role, then open an array or object and visit its elements in a fixed order. Arrays check
 * the count the visitor reports against the size they expect before any element is visited.
 */
#include <cstdint>

#include "document/field_visitor.h"
#include "params/font_media_param.h"
#include "params/media_quad.h"
#include "params/media_rectangle.h"
#include "params/param_io.h"

#include <stdexcept>
#include <string>

namespace lumivane {

namespace {
// Throws invalid_argument when the visitor reports another element count; for example, a
// two-element vector gives "a vector needs 3 elements, not 2".
void ExpectCount(std::uint32_t count, std::uint32_t expected, const char* what) {
    if (count != expected) {
        throw std::invalid_argument(std::string(what) + " needs " + std::to_string(expected) +
                                    " elements, not " + std::to_string(count));
    }
}
}  // namespace

void VisitValue(FieldVisitor& visitor, const char* key, std::int32_t& value) {
    visitor.Signed(key, value);
}

void VisitValue(FieldVisitor& visitor, const char* key, std::uint32_t& value) {
    visitor.Unsigned(key, value);
}

void VisitValue(FieldVisitor& visitor, const char* key, ds_string& value) {
    visitor.String(key, value);
}

void VisitValue(FieldVisitor& visitor, const char* key, Vector3& value) {
    visitor.Hint({ValueRole::Vector});
    const std::uint32_t count = visitor.BeginArray(key, 3);
    ExpectCount(count, 3, "a vector");
    // Array elements carry no key, so each float is visited with a null key, in x, y, z order.
    visitor.Float(nullptr, value.x);
    visitor.Float(nullptr, value.y);
    visitor.Float(nullptr, value.z);
    visitor.EndArray();
}

void VisitValue(FieldVisitor& visitor, const char* key, Point& value) {
    visitor.Hint({ValueRole::Point});
    visitor.BeginObject(key);
    visitor.Signed("x", value.x);
    visitor.Signed("y", value.y);
    visitor.EndObject();
}

void MediaRectangle::Visit(FieldVisitor& visitor, const char* key) {
    visitor.Hint({ValueRole::Rectangle});
    visitor.BeginObject(key);
    left.Visit(visitor, "left");
    right.Visit(visitor, "right");
    top.Visit(visitor, "top");
    bottom.Visit(visitor, "bottom");
    extraA.Visit(visitor, "extraA");
    extraB.Visit(visitor, "extraB");
    visitor.EndObject();
}

void MediaQuad::Visit(FieldVisitor& visitor, const char* key) {
    visitor.Hint({ValueRole::Quad});
    const std::uint32_t count = visitor.BeginArray(key, 4);
    MediaParamTB<Vector3>* corners[] = {&corner0, &corner1, &corner2, &corner3};
    // The count is checked before any corner is visited; the corners then follow as unnamed array
    // elements, corner0 first.
    ExpectCount(count, 4, "a quad");
    for (MediaParamTB<Vector3>* corner : corners) {
        corner->Visit(visitor, nullptr);
    }
    visitor.EndArray();
}

void FontMediaParam::Visit(FieldVisitor& visitor, const char* key) {
    // The visitor reads and writes a copy. The font takes the copy's fields only when the visitor
    // supplies values, so a visit that only reads leaves the font unchanged.
    FontMediaParam copy = *this;
    visitor.Hint({ValueRole::Font});
    visitor.BeginObject(key);
    visitor.Signed("height", copy.height);
    visitor.Unsigned("weight", copy.weight);
    visitor.Signed("italic", copy.italic);
    visitor.String("face", copy.face);
    visitor.EndObject();
    if (visitor.Supplies()) {
        *this = copy;
    }
}

}  // namespace lumivane
