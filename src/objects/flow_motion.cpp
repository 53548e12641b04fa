// How flow and rain sprites move and what the edges of the area do to them.
//
// Per sprite: origin.x and origin.y are the direction factors (+-1) of the
// flow, velocity.z the sideways jitter in [-1, 1], markTime when the jitter
// last changed, intA the edge the sprite is held by (-1: none), intB whether
// it is coming back in after a pause, timePair the time its pause ends and
// the pause's own clock, `held` whether its motion is stopped.

#include <cmath>

#include "objects/flow.h"
#include "params/scene_random.h"

namespace lumivane {

namespace {

constexpr std::int32_t kFree = -1;

bool Vertical(std::int32_t side) {
    return side == DS_FlowConstructor::kTop || side == DS_FlowConstructor::kBottom;
}

// The sprite lies wholly beyond the edge.
bool Outside(std::int32_t side, const Sprite& s, const AreaEdges& edges) {
    const Vector3& p = s.position;
    switch (side) {
        case DS_FlowConstructor::kTop:
            return edges.top > p.y + std::fabs(s.halfHeight);
        case DS_FlowConstructor::kBottom:
            return edges.bottom < p.y - std::fabs(s.halfHeight);
        case DS_FlowConstructor::kLeft:
            return edges.left > p.x + std::fabs(s.halfWidth);
        default:
            return edges.right < p.x - std::fabs(s.halfWidth);
    }
}

// The sprite's own edge has crossed the area's edge.
bool Touches(std::int32_t side, const Sprite& s, const AreaEdges& edges) {
    const Vector3& p = s.position;
    switch (side) {
        case DS_FlowConstructor::kTop:
            return edges.top > p.y - s.halfHeight;
        case DS_FlowConstructor::kBottom:
            return edges.bottom < p.y + s.halfHeight;
        case DS_FlowConstructor::kLeft:
            return edges.left > p.x - s.halfWidth;
        default:
            return edges.right < p.x + s.halfWidth;
    }
}

// Reverses the flow along the edge's axis.
void Reflect(std::int32_t side, Sprite& s) {
    float& factor = Vertical(side) ? s.origin.y : s.origin.x;
    factor = -factor;
}

// A pause that ends between delayMinMs and delayMaxMs from now.
void StartPause(const DS_BoundControl& bound, SceneTime now, Sprite& s) {
    const float delay = SceneRandRange(static_cast<float>(bound.delayMinMs.value) * 0.001f,
                                       static_cast<float>(bound.delayMaxMs.value) * 0.001f);
    s.timePair[0] = now + delay;
    s.held = 1;
    s.timePair[1] = now;
}

// Advances the pause's clock; true once the pause is over (the sprite moves again).
bool PauseOver(Sprite& s, float dt) {
    s.timePair[1] += dt;
    if (s.timePair[1] > s.timePair[0]) {
        s.held = 0;
        return true;
    }
    return false;
}

// Per second of the constructor's clock, over a time in milliseconds; 0 ms
// is instant.
float Rate(std::uint32_t milliseconds, float dt) {
    return milliseconds == 0 ? 1.0f : dt * 1000 / static_cast<float>(milliseconds);
}

}  // namespace

void DS_FlowConstructor::InitSprite(Sprite& s) {
    s.velocity.z = SceneRandUnit() * 2 - 1;
    s.origin = {1, 1, 0};
    s.velocity.x = 0;
    s.velocity.y = 0;
    s.position = EmissionPoint();
    ComputeHalfExtents(s);
    ComputeColor(s);
    if (orientation.value == 0) {
        s.rightAxis = {1, 0, 0};
        s.upAxis = {0, 1, 0};
    } else if (orientation.value == 1) {
        s.rightAxis = transformCoord({1, 0, 0}, flowMatrix);
        s.upAxis = transformCoord({0, 1, 0}, flowMatrix);
    }
}

void DS_FlowConstructor::UpdateSprite(Sprite& s) {
    const float size = s.sizeFactor;
    const float jitter = s.velocity.z;
    const float w = wobble.result;
    const float vx = (sideDir.x * jitter * w + flowDir.x * s.origin.x) * size;
    const float vy = size * (flowDir.y * s.origin.y + w * (jitter * sideDir.y));
    if (s.held == 0) {
        s.position.x += timeStep * vx;
        s.position.y += timeStep * vy;
    }
    const AreaEdges edges = AreaPixels();
    for (std::int32_t side = kTop; side <= kRight; ++side) {
        if (HandleEdge(side, s, edges)) {
            break;
        }
    }
    if (orientation.value == 2) {
        s.rightAxis = {vx < 0 ? -1.0f : 1.0f, 0, 0};
        s.upAxis = {0, 1, 0};
    } else if (orientation.value == 3) {
        s.rightAxis = {1, 0, 0};
        s.upAxis = {0, vy < 0 ? -1.0f : 1.0f, 0};
    }
    // A rate of 0 never changes the jitter.
    const float rate = jitterRate.result;
    if (rate > 0 && 1 / rate < sceneTime - s.markTime) {
        s.markTime = sceneTime;
        if ((SceneRand() & 1) != 0) {
            s.velocity.z = SceneRandRange(-1, 1);
        }
    }
    ComputeColor(s);
}

bool DS_FlowConstructor::HandleEdge(std::int32_t side, Sprite& s, const AreaEdges& edges) {
    const DS_BoundControl& bound = edgeBounds[static_cast<std::size_t>(side)];
    const std::int32_t mode = bound.boundMode.value;
    if (s.intA != kFree && s.intA != side) {
        return false;
    }
    Vector3& p = s.position;
    const bool vertical = Vertical(side);
    const float half = vertical ? s.halfHeight : s.halfWidth;
    float& along = vertical ? p.y : p.x;
    const float low = vertical ? edges.top : edges.left;
    const float high = vertical ? edges.bottom : edges.right;

    if (s.intA == kFree) {
        switch (mode) {
            case 1:  // bounce inside
                if (!Touches(side, s, edges)) {
                    return false;
                }
                Reflect(side, s);
                break;
            case 2:  // wait outside, then come back
                if (!Outside(side, s, edges)) {
                    return false;
                }
                Reflect(side, s);
                StartPause(bound, sceneTime, s);
                break;
            case 0:  // fade out, pause, come in from the opposite edge
                if (!Outside(side, s, edges)) {
                    return false;
                }
                if (!(s.fade > 0)) {
                    switch (side) {
                        case kTop:
                            p.y = edges.bottom + s.halfHeight - 1;
                            break;
                        case kBottom:
                            p.y = edges.top - s.halfHeight + 1;
                            break;
                        case kLeft:
                            p.x = edges.right + s.halfWidth - 1;
                            break;
                        default:
                            p.x = edges.left - s.halfWidth + 1;
                            break;
                    }
                    if (vertical) {
                        p.x = SceneRandRange(edges.left, edges.right);
                    } else {
                        p.y = SceneRandRange(edges.top, edges.bottom);
                    }
                    s.intB = 1;
                }
                break;
            default:
                return false;
        }
        s.intA = side;
        return true;
    }

    // Held by this edge.
    switch (mode) {
        case 1:  // kept inside until it no longer touches
            if (high - half < along) {
                along = high - half - 1;
            }
            if (low + half > along) {
                along = low + half + 1;
            }
            if (!Touches(side, s, edges)) {
                s.intA = kFree;
            }
            break;
        case 2:  // kept just outside until the pause is over
            if (along > high + half) {
                along = high + half - 1;
            }
            if (low - half > along) {
                along = low - half + 1;
            }
            if (PauseOver(s, timeStep) && !Outside(side, s, edges)) {
                s.intA = kFree;
            }
            break;
        case 0:
            if (s.intB != 0) {
                if (PauseOver(s, timeStep)) {
                    if (s.fade < 1) {
                        s.fade = std::fmin(s.fade + Rate(bound.fadeInMs.value, timeStep), 1.0f);
                    } else {
                        s.intA = kFree;
                        s.intB = 0;
                    }
                }
            } else if (s.fade > 0) {
                s.fade = std::fmax(s.fade - Rate(bound.fadeOutMs.value, timeStep), 0.0f);
            } else {
                s.intA = kFree;
                StartPause(bound, sceneTime, s);
            }
            break;
        default:
            break;
    }
    return true;
}

void DS_RainConstructor::InitSprite(Sprite& s) {
    DS_FlowConstructor::InitSprite(s);
    s.fade = SceneRandUnit();
    ComputeHalfExtents(s);
    ComputeColor(s);
    if (orientation.value == 0) {
        s.rightAxis = {1, 0, 0};
        s.upAxis = {0, 1, 0};
    } else if (orientation.value == 1) {
        s.rightAxis = transformCoord(transformCoord({1, 0, 0}, flowMatrix), dropMatrix);
        s.upAxis = transformCoord(transformCoord({0, 1, 0}, flowMatrix), dropMatrix);
    }
}

void DS_RainConstructor::UpdateSprite(Sprite& s) {
    // The edges see a fully visible drop; their fading has no lasting effect.
    const float fade = s.fade;
    s.fade = 1;
    DS_FlowConstructor::UpdateSprite(s);
    s.fade = fade;
    StepTwinkle(s, true);
    ComputeColor(s);
}

}  // namespace lumivane
