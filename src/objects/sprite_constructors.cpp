/*
 * Gives every sprite constructor its Read, Save and VisitFields. Each one forwards to a shared
 * item helper with that class's own section tag and the object itself. The tag picks the section
 * the class is stored under. Ghost, fog and lighting also set defaults in their constructors, so a
 * new object of those kinds starts from them.
 */
#include "objects/sprite_constructors.h"

namespace lumivane {

void DS_SparkleConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    // The version read from the archive is passed on with the sparkle tag, and the body is read
    // into this object.
    ReadItemBody(ar, version, sparkleTag, *this);
}
void DS_SparkleConstructor::Save(DS_IOF_Virtual& ar) const {
    // Writes this object as one section under sparkleTag.
    SaveItemSection(ar, sparkleTag, *this);
}
void DS_SparkleConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    // `key` names where the fields appear to the visitor; the section itself is keyed by the class
    // tag.
    VisitItemSection(visitor, key, sparkleTag, *this);
}

void DS_GodRayConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, godRayTag, *this);
}
void DS_GodRayConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, godRayTag, *this);
}
void DS_GodRayConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, godRayTag, *this);
}

void DS_FishConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    // The fish tag is used here; birds and ghosts pass their own tags, whose Transfer nests this
    // fish section.
    ReadItemBody(ar, version, fishTag, *this);
}
void DS_FishConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, fishTag, *this);
}
void DS_FishConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, fishTag, *this);
}

void DS_BirdConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    // The bird section holds no settings of its own, only the nested fish section.
    ReadItemBody(ar, version, birdTag, *this);
}
void DS_BirdConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, birdTag, *this);
}
void DS_BirdConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, birdTag, *this);
}

DS_GhostConstructor::DS_GhostConstructor() {
    // Both speeds become 50, replacing the fish defaults of 80 and 50.
    maxSpeedX = 50;
    maxSpeedY = 50;
    // twinkleSpeed and transparency are inherited fields that only ghosts set here. Transparency
    // goes through Set with a null second argument, as in the fog and lighting constructors.
    twinkleSpeed = 0.66f;
    transparency.Set(50, nullptr);
}
void DS_GhostConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, ghostTag, *this);
}
void DS_GhostConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, ghostTag, *this);
}
void DS_GhostConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, ghostTag, *this);
}

DS_FogConstructor::DS_FogConstructor() {
    // Fog starts with alpha between 0.2 and 1 and transparency 50.
    alphaMin = 0.2f;
    alphaMax = 1;
    transparency.Set(50, nullptr);
}
void DS_FogConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, fogTag, *this);
}
void DS_FogConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, fogTag, *this);
}
void DS_FogConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, fogTag, *this);
}

DS_LightingConstructor::DS_LightingConstructor() {
    // Lighting flashes start with blend mode 1, and that value reaches the layer through Draw.
    // reservedFlag is also set to 1.
    blendMode.Set(1, nullptr);
    reservedFlag = 1;
}
void DS_LightingConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, lightingTag, *this);
}
void DS_LightingConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, lightingTag, *this);
}
void DS_LightingConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, lightingTag, *this);
}

void DS_GrassConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, grassTag, *this);
}
void DS_GrassConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, grassTag, *this);
}
void DS_GrassConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, grassTag, *this);
}

}  // namespace lumivane
