#include "document/scene_services.h"

namespace lumivane {

SceneServices& CurrentSceneServices() {
    static SceneServices services;
    return services;
}

}  // namespace lumivane
