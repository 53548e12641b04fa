/*
 * ProbeConstructor holds all of a probe's settings, and CreateObject gives each ProbeObject its
 * own copy of it, which the object reads back through constructor(). Every copy keeps only a
 * pointer to one shared ProbeLog, so all objects made from a constructor append to the same
 * vector, and that vector must outlive them.
 */
#pragma once
// Scene objects for slideshow tests: each logs what the slide asks of it and
// can ask for a copy of the picture drawn so far and draw with a callback.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layers/ab_render.h"
#include "objects/ab_obj.h"
#include "objects/ab_obj_constructor.h"

namespace lumivane::test {

using ProbeLog = std::vector<std::string>;
using ProbeDraw = std::function<void(DS_ABRender&)>;

class ProbeConstructor final : public DS_ABObj_Constructor {
  public:
    ProbeConstructor(std::string tag, ProbeLog& events, bool copy = false, ProbeDraw draw = {})
        : label(std::move(tag)), log(&events), needsCopy(copy), onDraw(std::move(draw)) {}
    // CreateObject relies on this copy, and onDraw is copied together with whatever its callable
    // captured.
    ProbeConstructor(const ProbeConstructor&) = default;

    std::unique_ptr<DS_ABObj> CreateObject() override;
    void Restart() override { log->push_back(label + " restart"); }
    void Save(DS_IOF_Virtual&) const override {}
    void VisitFields(FieldVisitor&, const char*) override {}

    std::string label;
    ProbeLog* log;
    bool needsCopy;
    ProbeDraw onDraw;
};

class ProbeObject final : public DS_ABObj {
  public:
    explicit ProbeObject(std::unique_ptr<ProbeConstructor> c) : DS_ABObj(std::move(c)) {}

    void Draw(DS_ABRender& render) override {
        // The entry is logged before onDraw runs, so it follows any entries the callback itself
        // adds.
        probe().log->push_back(probe().label + " draw");
        if (probe().onDraw) {
            probe().onDraw(render);
        }
    }
    void DrawOverlay(DS_ABRender&, std::int32_t) override {}
    void Update(SceneTime) override { probe().log->push_back(probe().label + " update"); }
    void OnResize() override {}
    void SetActive(bool active) override {
        probe().log->push_back(probe().label + (active ? " on" : " off"));
    }
    bool NeedsSourceCopy() const override {
        return static_cast<const ProbeConstructor&>(*constructor()).needsCopy;
    }

  private:
    // The cast holds for objects built through the constructor above, which is how CreateObject
    // makes them.
    ProbeConstructor& probe() { return static_cast<ProbeConstructor&>(*constructor()); }
};

inline std::unique_ptr<DS_ABObj> ProbeConstructor::CreateObject() {
    return std::make_unique<ProbeObject>(std::make_unique<ProbeConstructor>(*this));
}

}  // namespace lumivane::test
