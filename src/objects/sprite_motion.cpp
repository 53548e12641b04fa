// How the moving sprite fields place and move their sprites. Speeds are
// pixels per unit of the constructor's clock; dt is its step (timeStep).
// Random values come from the scene generator in the order written.

#include <cmath>
#include <cstring>
#include <numbers>

#include "objects/shear.h"
#include "objects/sprite_constructors.h"
#include "params/scene_random.h"
#include "params/screen_mapping.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kTurn = 2 * std::numbers::pi;

void Move(Sprite& s, float dt) {
    s.position.x += dt * s.velocity.x;
    s.position.y += dt * s.velocity.y;
}

// |magnitude| with the sign of `sign` (+ for 0).
float WithSign(float magnitude, float sign) {
    return std::copysign(std::fabs(magnitude), sign);
}

}  // namespace

// ---- Sparkle: drifting, twinkling, breathing points ----------------------

void DS_SparkleConstructor::InitSprite(Sprite& s) {
    s.origin = {};
    const float vx = SceneRandUnit() * 50 - 25;
    const float vy = SceneRandUnit() * 50 - 25;
    s.velocity = {vx, vy, 0};
    s.position = EmissionPoint();
    s.fade = SceneRandUnit();
}

void DS_SparkleConstructor::UpdateSprite(Sprite& s) {
    Move(s, timeStep);
    StepTwinkle(s, true);
    ComputeColor(s);
    // The size breathes with the fade (the image's aspect no longer applies).
    const float b = s.sizeFactor * static_cast<float>(spriteSize.value) * 0.5f;
    s.halfWidth = s.halfHeight = b * 0.5f * (1 + s.fade);
}

// ---- God ray: tall sheared beams drifting sideways ------------------------

void DS_GodRayConstructor::InitSprite(Sprite& s) {
    const AreaEdges edges = AreaPixels();
    const float x = SceneRandRange(edges.left, edges.right);
    s.origin = {};
    s.velocity = {SceneRandUnit() * 20 - 10, 0, 0};
    s.position = {x, (edges.bottom - edges.top) * 0.5f, 0};
    s.halfWidth = static_cast<float>(spriteSize.value) * 0.5f;
    s.halfHeight = static_cast<float>(CurrentSceneSize().height) * 0.5f;
    // The lean from the vertical: 180 - rayAngle, or 360 - rayAngle past 179
    // (in unsigned arithmetic, as stored), as the cotangent of that angle.
    const std::uint32_t degrees =
        rayAngle.value <= 179 ? 180 - rayAngle.value : 360 - rayAngle.value;
    const float theta = static_cast<float>(degrees) * kPi / 180;
    s.upAxis = {CapShear(std::cos(theta) / std::sin(theta)), 1, 0};
    s.fade = SceneRandUnit();
}

void DS_GodRayConstructor::UpdateSprite(Sprite& s) {
    if (sceneTime - s.markTime > 0.25) {
        s.markTime = sceneTime;
        if ((SceneRand() & 1) != 0) {
            s.velocity = {SceneRandRange(-10, 10), 0, 0};
        }
    }
    Move(s, timeStep);
    StepTwinkle(s, true);
    ComputeColor(s);
}

// ---- Fish: swim across, turn outside the sides, face the way -------------

void DS_FishConstructor::InitSprite(Sprite& s) {
    const float vx = SceneRandRange(-maxSpeedX, maxSpeedX);
    const float vy = SceneRandRange(-maxSpeedY, maxSpeedY);
    s.velocity = {vx, vy, 0};
    s.origin = {};
    s.position = EmissionPoint();
    ComputeHalfExtents(s);
    ComputeColor(s);
    if (s.velocity.x < 0) {
        s.halfWidth = -s.halfWidth;  // a mirrored quad faces left
    }
}

void DS_FishConstructor::UpdateSprite(Sprite& s) {
    Move(s, timeStep);
    const AreaEdges edges = AreaPixels();
    const Vector3& p = s.position;
    // Turns once wholly outside a side, so the fish leaves before it turns.
    const float w = std::fabs(s.halfWidth);
    if (edges.left > p.x + w) {
        s.velocity.x = std::fabs(s.velocity.x);
        s.halfWidth = w;
    } else if (edges.right < p.x - w) {
        s.velocity.x = -std::fabs(s.velocity.x);
        s.halfWidth = -w;
    }
    if (edges.top > p.y - s.halfHeight) {
        s.velocity.y = std::fabs(s.velocity.y);
    } else if (edges.bottom < p.y + s.halfHeight) {
        s.velocity.y = -std::fabs(s.velocity.y);
    }
    // A new course now and then, on the slide's clock.
    if (lastTime - s.markTime > 1) {
        s.markTime = lastTime;
        if ((SceneRand() & 1) != 0) {
            s.velocity.x = WithSign(SceneRandRange(-maxSpeedX, maxSpeedX), s.velocity.x);
            s.velocity.y = SceneRandRange(-maxSpeedY, maxSpeedY);
            s.velocity.z = 0;
        }
    }
}

// ---- Bird: fish motion with a least speed ----------------------------------

void DS_BirdConstructor::UpdateSprite(Sprite& s) {
    DS_FishConstructor::UpdateSprite(s);
    if (std::fabs(s.velocity.y) < 0.7f * maxSpeedY) {
        s.velocity.y = 0.7f * maxSpeedY + s.velocity.y * 0.3f / 0.7f;
    }
    if (std::fabs(s.velocity.x) < 0.7f * maxSpeedX) {
        s.velocity.x = WithSign(SceneRandRange(0.7f * maxSpeedX, maxSpeedX), s.velocity.x);
    }
}

// ---- Ghost: fish motion that fades in and out ------------------------------

void DS_GhostConstructor::InitSprite(Sprite& s) {
    DS_FishConstructor::InitSprite(s);
    s.fade = SceneRandUnit();
}

void DS_GhostConstructor::UpdateSprite(Sprite& s) {
    DS_FishConstructor::UpdateSprite(s);
    StepTwinkle(s, true);
    ComputeColor(s);
}

// ---- Fog: slowly spinning, bouncing, pulsing patches ---------------------

// The spin: the scratch floats hold the turn of one frame as a matrix (row
// by row); timePair holds that turn's angle and the angle turned so far.
// Fog sprites start with upright axes and never respawn, so their axes are
// the upright ones turned by the angle so far, which is kept within one turn
// rather than multiplying the axes frame after frame (whose rounding would
// grow or shrink the patches over days).
void DS_FogConstructor::InitSprite(Sprite& s) {
    s.position = EmissionPoint();
    const float vx = SceneRandRange(-maxSpeedX, maxSpeedX);
    const float vy = SceneRandRange(-maxSpeedY, maxSpeedY);
    s.velocity = {vx, vy, s.velocity.z};
    s.fade = SceneRandUnit();
    const float angle = SceneRandUnit() * 0.008f - 0.004f;
    const Matrix spin = rotationZ(angle);
    std::memcpy(s.scratch, &spin.m[0][0], sizeof s.scratch);
    s.timePair[0] = 0;
    s.timePair[1] = angle;
}

void DS_FogConstructor::UpdateSprite(Sprite& s) {
    Move(s, timeStep);
    // Its own pulse, without respawning.
    s.fade += timeStep * s.fadeVelocity;
    if (s.fade < alphaMin) {
        s.fade = alphaMin;
        s.fadeVelocity = -s.fadeVelocity;
    } else if (s.fade > alphaMax) {
        s.fade = alphaMax;
        s.fadeVelocity = -s.fadeVelocity;
    }
    // The centre bounces off the edges.
    const AreaEdges edges = AreaPixels();
    if (edges.bottom < s.position.y) {
        s.velocity.y = -std::fabs(s.velocity.y);
    }
    if (edges.top > s.position.y) {
        s.velocity.y = std::fabs(s.velocity.y);
    }
    if (edges.left > s.position.x) {
        s.velocity.x = std::fabs(s.velocity.x);
    }
    if (edges.right < s.position.x) {
        s.velocity.x = -std::fabs(s.velocity.x);
    }
    // One turn step per frame, whatever the step of the clock.
    s.timePair[0] = DropWholePeriods(s.timePair[0] + s.timePair[1], kTurn);
    const Matrix turned = rotationZ(static_cast<float>(s.timePair[0]));
    s.rightAxis = transformCoord({1, 0, 0}, turned);
    s.upAxis = transformCoord({0, 1, 0}, turned);
    ComputeColor(s);
}

// ---- Lighting: flashes that flicker and die out ----------------------------

void DS_LightingConstructor::InitSprite(Sprite& s) {
    ComputeHalfExtents(s);
    const AreaEdges edges = AreaPixels();
    const float x = SceneRandRange(edges.left + s.halfWidth, edges.right - s.halfWidth);
    const float y = SceneRandRange(edges.top + s.halfHeight, edges.bottom - s.halfHeight);
    s.position = {x, y, 0};
    const float angle = SceneRandUnit() * kPi / 4 - kPi / 8;
    const float side = (SceneRand() & 1) == 0 ? 1.0f : -1.0f;
    const Matrix tilt = rotationZ(angle);
    s.rightAxis = transformCoord({side, 0, 0}, tilt);
    s.upAxis = transformCoord({0, 1, 0}, tilt);
    s.fade = 0;
}

void DS_LightingConstructor::UpdateSprite(Sprite& s) {
    if (s.fade != 0) {
        s.fade -= timeStep * 6;
        if (sceneTime - s.markTime > 0.15) {
            s.markTime = sceneTime;
            if ((SceneRand() & 1) != 0) {
                s.fade = 1;  // a flicker
            }
        }
    } else if (sceneTime - s.markTime > 1) {
        s.markTime = sceneTime;
        if ((SceneRand() & 1) != 0) {
            InitSprite(s);  // a new flash elsewhere
            s.fade = 1;
        }
    }
    if (s.fade < 0) {
        s.fade = 0;
        s.markTime = sceneTime;
    }
    ComputeColor(s);
}

// ---- Grass: blades on the bottom edge, swaying ------------------------------

// The blade's foot x is kept in velocity.z and its phase in velocity.y.
void DS_GrassConstructor::InitSprite(Sprite& s) {
    const AreaEdges edges = AreaPixels();
    const float x = SceneRandRange(edges.left, edges.right);
    s.position.x = x;
    s.position.y = edges.bottom - s.halfHeight;
    s.velocity.z = x;
    s.velocity.y = SceneRandUnit() * kPi / 2;
    s.rightAxis = {(SceneRand() & 1) == 0 ? 1.0f : -1.0f, 0, 0};
}

void DS_GrassConstructor::UpdateSprite(Sprite& s) {
    const auto width = static_cast<float>(CurrentSceneSize().width);
    const float across = width != 0 ? s.position.x / width * 2 * kPi : 0.0f;
    const float a = std::sin(SwayAngle(sceneTime) + s.velocity.y + across);
    const float k = LeanShear(a * swayAmplitude);
    s.upAxis = {k, 1, 0};
    s.position.x = s.velocity.z - k * s.halfHeight;  // the foot stays put
}

}  // namespace lumivane
