#include "document/class_registry.h"

namespace lumivane {

// Each registry is created on first use, so registration works whatever the
// order in which static objects of different files are constructed.

ClassRegistry<LayerReader>& LayerRegistry() {
    static ClassRegistry<LayerReader> registry("layer");
    return registry;
}

ClassRegistry<SlideReader>& SlideRegistry() {
    static ClassRegistry<SlideReader> registry("slide");
    return registry;
}

ClassRegistry<IOF_Virtual_Reader>& ConstructorRegistry() {
    static ClassRegistry<IOF_Virtual_Reader> registry("constructor");
    return registry;
}

}  // namespace lumivane
