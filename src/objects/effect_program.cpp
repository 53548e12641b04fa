/*
 * Resolves effect programs and pictures through the current scene services, and switches the
 * device to and from an object's own render target. ResolveEffect and FirstPicture return empty
 * handles when no resources are installed. TargetPass saves the device's target, depth surface and
 * viewport in Begin and restores them in End, so End must follow a successful Begin on the same
 * pass object, as DrawIntoTarget does.
 */
#include "objects/effect_program.h"

#include <string>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/ab_render.h"
#include "layers/scene_view.h"
#include "platform/gfx/device.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

gfx::Effect ResolveEffect(const DS_HLSLEffectFile& link, std::int64_t ownProgram,
                          const ds_string& itemName) {
    DocumentResources* resources = CurrentSceneServices().resources;
    if (resources == nullptr) {
        return {};
    }
    gfx::Effect effect = resources->GetEffect(link.key());
    // The shared module's program is tried only when the link yields nothing and a class program
    // is set.
    if (!effect && ownProgram != 0) {
        effect = resources->GetEffect(FileLinkKey{kCommonResources, ownProgram});
    }
    // An item named Arc with an empty link path yields the line "Arc" (no link) has no effect
    // program and is not drawn.
    if (!effect && DiagnosticsEnabled()) {
        const FileLinkKey& key = link.key();
        std::string line = "\"";
        line.append(ToUtf8(itemName)).append("\" (");
        if (key.path.empty()) {
            line.append("no link");
        } else {
            line.append(ToUtf8(key.path)).append(" #").append(std::to_string(key.number));
        }
        line.append(") has no effect program and is not drawn");
        Diagnose(line);
    }
    return effect;
}

gfx::Texture FirstPicture(const DS_ImageFileLink& link) {
    DocumentResources* resources = CurrentSceneServices().resources;
    if (resources == nullptr || link.empty()) {
        return {};
    }
    const TextureSet& set = resources->GetTextureSet(link.key());
    // Only the first texture of the set is used.
    return set.empty() ? gfx::Texture() : set.textures.front();
}

bool TargetPass::Begin(DS_ABRender& render, RenderTargetRecord& target) {
    gfx::Device* device = CurrentSceneServices().device;
    if (device == nullptr || !target.texture || !target.surface) {
        return false;
    }
    // Saved before anything changes so End can put them back; the depth surface is then unset
    // while drawing off-screen.
    savedTarget_ = device->renderTarget();
    savedDepth_ = device->depthStencilSurface();
    savedViewport_ = device->viewport();
    device->setRenderTarget(target.surface);
    device->setDepthStencilSurface(gfx::Surface());
    render.PushTarget(target.texture, kOffscreen);
    CurrentSceneView().ResetTransforms(*device);
    device->clear(gfx::clearFlags::Target, 0, 1.0f, 0);
    return true;
}

void TargetPass::End(DS_ABRender& render) {
    gfx::Device* device = CurrentSceneServices().device;
    // The pop comes before the device check so the render's target stack stays balanced even
    // without a device.
    render.PopTarget();
    if (device == nullptr) {
        return;
    }
    CurrentSceneView().ResetTransforms(*device);
    device->setRenderTarget(savedTarget_);
    device->setDepthStencilSurface(savedDepth_);
    device->setViewport(savedViewport_);
    // The saved handles are dropped after restoring, so the pass keeps no references between uses.
    savedTarget_ = {};
    savedDepth_ = {};
}

}  // namespace lumivane
