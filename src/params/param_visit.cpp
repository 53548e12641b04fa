#include "params/param_visit.h"

#include <stdexcept>
#include <string>

namespace lumivane {

namespace {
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
    const std::uint32_t count = visitor.BeginArray(key, 3);
    ExpectCount(count, 3, "a vector");
    visitor.Float(nullptr, value.x);
    visitor.Float(nullptr, value.y);
    visitor.Float(nullptr, value.z);
    visitor.EndArray();
}

void VisitValue(FieldVisitor& visitor, const char* key, Point& value) {
    visitor.BeginObject(key);
    visitor.Signed("x", value.x);
    visitor.Signed("y", value.y);
    visitor.EndObject();
}

void VisitParam(FieldVisitor& visitor, const char* key, MediaRectangle& rectangle) {
    visitor.BeginObject(key);
    VisitParam(visitor, "left", rectangle.left);
    VisitParam(visitor, "right", rectangle.right);
    VisitParam(visitor, "top", rectangle.top);
    VisitParam(visitor, "bottom", rectangle.bottom);
    VisitParam(visitor, "extraA", rectangle.extraA);
    VisitParam(visitor, "extraB", rectangle.extraB);
    visitor.EndObject();
}

void VisitParam(FieldVisitor& visitor, const char* key, MediaQuad& quad) {
    const std::uint32_t count = visitor.BeginArray(key, 4);
    MediaParamTB<Vector3>* corners[] = {&quad.corner0, &quad.corner1, &quad.corner2,
                                        &quad.corner3};
    ExpectCount(count, 4, "a quad");
    for (MediaParamTB<Vector3>* corner : corners) {
        VisitParam(visitor, nullptr, *corner);
    }
    visitor.EndArray();
}

void VisitParam(FieldVisitor& visitor, const char* key, FontMediaParam& font) {
    FontMediaParam copy = font;
    visitor.BeginObject(key);
    visitor.Signed("height", copy.height);
    visitor.Signed("weight", copy.weight);
    visitor.Signed("italic", copy.italic);
    visitor.String("face", copy.face);
    visitor.EndObject();
    if (visitor.Supplies()) {
        font = copy;
    }
}

}  // namespace lumivane
