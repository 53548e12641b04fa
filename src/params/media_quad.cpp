/*
 * Reads and writes a quad's four corners in corner order, three floats each.
 */
#include "params/media_quad.h"

namespace lumivane {

// Each corner is read through its own Set, so only a changed corner notifies.
void MediaQuad::Read(DS_IOF_Virtual& archive) {
    corner0.Read(archive);
    corner1.Read(archive);
    corner2.Read(archive);
    corner3.Read(archive);
}

void MediaQuad::Write(DS_IOF_Virtual& archive) const {
    corner0.Write(archive);
    corner1.Write(archive);
    corner2.Write(archive);
    corner3.Write(archive);
}

}  // namespace lumivane
