#pragma once
// The shared level of the 3D object controls (butterflies, clock): how many
// model instances a control shows, their size, and the texture and mesh of one
// of its mesh batches. The concrete controls say which batch these feed.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/file_link.h"
#include "objects/view_obj_ctrl.h"
#include "params/media_param.h"

namespace lumivane {

struct FrameNode;
struct NodeBatch;

// The most instances one control shows; a document asking for more gets
// this many (a diagnostic says so).
inline constexpr std::uint32_t kMaxMeshInstances = 10'000;
// n, at most kMaxMeshInstances; a diagnostic names the item that asked for more.
std::uint32_t CapMeshInstances(std::uint32_t n, const ds_string& itemName);

class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
  public:
    SectionTag objCtrlTag{u"DS_3D_Obj_Ctrl", 1};

    MediaParamT<std::uint32_t> count{1};
    MediaParamT<std::uint32_t> size{50};  // unit chosen by the concrete control
    DS_ImageFileLink texture;
    DS_MeshFile mesh;

    // The view level's `speed` keeps its default of 50 (real time).
    // The base level's section comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("count", self.count);
        io.Param("size", self.size);
        io.Param("texture", self.texture);
        io.Param("mesh", self.mesh);
        io.Section("base", self.viewTag, [&](auto& base) {
            DS_ViewObjCtrl::Transfer(base, AsBase<DS_ViewObjCtrl>(self));
        });
    }

    // A DS_3DObjArray working on a copy of this control (null without Clone).
    std::unique_ptr<DS_ABObj> CreateObject() override;

    // Sizes the batch list and loads each batch's mesh and texture.
    virtual void BuildBatches(std::vector<NodeBatch>& batches) = 0;
    // Rebuilds the batches' node lists from the instances (after every resize).
    virtual void LinkInstances(const std::vector<std::unique_ptr<FrameNode>>& instances,
                               std::vector<NodeBatch>& batches);
    // Builds one instance tree and returns its root.
    virtual std::unique_ptr<FrameNode> CreateInstance() = 0;
    // The selection flag the emission-area overlay is drawn with.
    virtual bool OverlayFlag(std::int32_t flag) const;
    virtual std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const = 0;

  protected:
    DS_3D_Obj_Ctrl() = default;
    DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl&) = default;
    DS_3D_Obj_Ctrl& operator=(const DS_3D_Obj_Ctrl&) = default;
};

}  // namespace lumivane
