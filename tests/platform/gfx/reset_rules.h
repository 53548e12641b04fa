#pragma once
// Checks shared by the device implementations: reset() is refused while the
// caller still holds something a reset cannot keep, and allowed again once it
// is released; what the device itself holds never blocks it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gfx/device.h"

namespace lumivane::gfx::test {

// Whatever one case keeps alive across the reset.
struct HeldResources {
    Texture texture;
    Surface surface;
    VertexBuffer vertices;
    IndexBuffer indices;
};

struct HeldCase {
    const char* name;
    std::function<HeldResources(Device&)> hold;
};

inline constexpr const char* kEffectWithSampler = R"(technique T
 pass P
  fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D picture;
out vec4 c;
void main() { c = texture(picture, v_tc0.xy); }
END
)";

inline void expectResetNeedsDefaultPoolReleased(Device& device) {
    const HeldCase cases[] = {
        {"default-pool texture",
         [](Device& d) {
             return HeldResources{
                 d.createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Default), {}, {}, {}};
         }},
        {"surface of a render-target texture",
         [](Device& d) {
             Texture t =
                 d.createTexture(4, 4, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
             return HeldResources{{}, t.surface(), {}, {}};
         }},
        {"render target",
         [](Device& d) {
             return HeldResources{{}, d.createRenderTarget(4, 4, Format::A8R8G8B8), {}, {}};
         }},
        {"depth surface",
         [](Device& d) {
             return HeldResources{{}, d.createDepthStencilSurface(4, 4), {}, {}};
         }},
        {"default-pool vertex buffer",
         [](Device& d) {
             return HeldResources{{}, {}, d.createVertexBuffer(64, 0, fvf::XYZ, Pool::Default), {}};
         }},
        {"default-pool index buffer",
         [](Device& d) {
             return HeldResources{{}, {}, {}, d.createIndexBuffer(64, 0, Pool::Default)};
         }},
        {"back buffer",
         [](Device& d) {
             return HeldResources{{}, d.backBuffer(), {}, {}};
         }},
        {"automatic depth surface",
         [](Device& d) {
             return HeldResources{{}, d.depthStencilSurface(), {}, {}};
         }},
    };
    // Managed resources survive a reset and never block it.
    Texture managed = device.createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
    VertexBuffer managedVertices = device.createVertexBuffer(64, 0, fvf::XYZ, Pool::Managed);
    ASSERT_TRUE(managed);
    ASSERT_TRUE(managedVertices);
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeldResources held = c.hold(device);
        ASSERT_TRUE(held.texture || held.surface || held.vertices || held.indices);
        device.simulateDeviceLost();
        EXPECT_FALSE(device.reset(0, 0));
        EXPECT_EQ(device.status(), DeviceStatus::NotReset);
        EXPECT_FALSE(device.beginScene());
        held = {};
        EXPECT_TRUE(device.reset(0, 0));
        EXPECT_EQ(device.status(), DeviceStatus::Ok);
    }

    // Resources only the device still refers to (bound targets, textures and
    // streams) are let go by the reset itself.
    {
        Texture target =
            device.createTexture(4, 4, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
        VertexBuffer vertices = device.createVertexBuffer(64, 0, fvf::XYZ, Pool::Default);
        device.setRenderTarget(target.surface());
        device.setDepthStencilSurface(device.createDepthStencilSurface(4, 4));
        device.setTexture(0, target);
        device.setStreamSource(vertices, 0, 12);
    }
    EXPECT_TRUE(device.reset(0, 0));
    EXPECT_EQ(device.renderTarget(), device.backBuffer());

    // A texture set on an effect is held by the effect until replaced.
    std::string error;
    Effect effect = device.createEffect(kEffectWithSampler, &error);
    ASSERT_TRUE(effect) << error;
    effect.setTexture("picture", device.createTexture(4, 4, 1, usage::RenderTarget,
                                                      Format::A8R8G8B8, Pool::Default));
    EXPECT_FALSE(device.reset(0, 0));
    effect.setTexture("picture", {});
    EXPECT_TRUE(device.reset(0, 0));
}

}  // namespace lumivane::gfx::test
