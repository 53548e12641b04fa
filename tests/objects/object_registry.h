/*
 * Builds one registry, on the first call, that maps each stored class name to a reader for one of
 * seventeen scene-object classes, and returns that same registry on every later call.
 * Function-local statics are initialised once, in declaration order, and C++ makes that first
 * initialisation thread-safe. The registry is declared first, so it exists before any entry is
 * built with it and is destroyed after all of them.
 */
#pragma once
// A constructor registry holding the scene-object classes under their stored
// names, so that tests read items the way a slide's object list does.

#include "document/class_registry.h"
#include "objects/discharge_fx.h"
#include "objects/explosion.h"
#include "objects/flow.h"
#include "objects/lightning.h"
#include "objects/sprite_constructors.h"
#include "objects/static_objects.h"
#include "objects/static_text.h"

namespace lumivane::testing {

template <class T>
using ObjectEntry = RegisteredReader<IOF_Virtual_ReaderT<T>>;

inline const ClassRegistry<IOF_Virtual_Reader>& ObjectRegistry() {
    static ClassRegistry<IOF_Virtual_Reader> registry{"constructor"};
    // Each entry pairs a class with the exact name it is stored under. DS_LightningGN is stored
    // under its class name even though it has no Constructor suffix.
    static ObjectEntry<DS_GodRayConstructor> godRay{registry, u"DS_GodRayConstructor"};
    static ObjectEntry<DS_SparkleConstructor> sparkle{registry, u"DS_SparkleConstructor"};
    static ObjectEntry<DS_FlowConstructor> flow{registry, u"DS_FlowConstructor"};
    static ObjectEntry<DS_FishConstructor> fish{registry, u"DS_FishConstructor"};
    static ObjectEntry<DS_GhostConstructor> ghost{registry, u"DS_GhostConstructor"};
    static ObjectEntry<DS_FogConstructor> fog{registry, u"DS_FogConstructor"};
    static ObjectEntry<DS_LightingConstructor> lighting{registry, u"DS_LightingConstructor"};
    static ObjectEntry<DS_GrassConstructor> grass{registry, u"DS_GrassConstructor"};
    static ObjectEntry<DS_RainConstructor> rain{registry, u"DS_RainConstructor"};
    static ObjectEntry<DS_StatObjConstructor> statObj{registry, u"DS_StatObjConstructor"};
    static ObjectEntry<DS_FlowerConstructor> flower{registry, u"DS_FlowerConstructor"};
    static ObjectEntry<DS_BirdConstructor> bird{registry, u"DS_BirdConstructor"};
    static ObjectEntry<DS_DischargeConstructor> discharge{registry, u"DS_DischargeConstructor"};
    static ObjectEntry<DS_DischargeFXConstructor> dischargeFx{registry,
                                                              u"DS_DischargeFXConstructor"};
    static ObjectEntry<DS_ExplosionConstructor> explosion{registry, u"DS_ExplosionConstructor"};
    static ObjectEntry<DS_LightningGN> lightning{registry, u"DS_LightningGN"};
    static ObjectEntry<DS_StaticTextConstructor> staticText{registry, u"DS_StaticTextConstructor"};
    // The entries are statics too, so they live as long as the registry the caller holds a
    // reference to.
    return registry;
}

}  // namespace lumivane::testing
