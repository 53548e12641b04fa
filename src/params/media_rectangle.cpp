/*
 * Tests window points against a pixel rectangle, and reads or writes its six integers in one fixed
 * order.
 */
#include "params/media_rectangle.h"

#include "params/screen_mapping.h"

namespace lumivane {

bool MediaRectangle::Contains(float x, float y) const {
    // The point is mapped to picture pixels first; a rectangle with left above right contains no
    // point at all.
    const PicturePoint p = CurrentScreenMapping().MapToPicture(x, y);
    return static_cast<float>(left.value) <= p.x && p.x <= static_cast<float>(right.value) &&
           static_cast<float>(top.value) <= p.y && p.y <= static_cast<float>(bottom.value);
}

// Order must match Write; each edge a read changes notifies its own controls, its undo first.
void MediaRectangle::Read(DS_IOF_Virtual& archive) {
    left.Read(archive);
    right.Read(archive);
    top.Read(archive);
    bottom.Read(archive);
    extraA.Read(archive);
    extraB.Read(archive);
}

void MediaRectangle::Write(DS_IOF_Virtual& archive) const {
    left.Write(archive);
    right.Write(archive);
    top.Write(archive);
    bottom.Write(archive);
    extraA.Write(archive);
    extraB.Write(archive);
}

}  // namespace lumivane
