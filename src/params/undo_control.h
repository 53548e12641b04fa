#pragma once
// The undo companion embedded in every MediaParamT. Attached first, it keeps
// `last` equal to the parameter's value, which also fixes the notification
// order: undo first, then the other controls in attachment order.
// The idle undo history (Undo/Redo/Commit) and the Edit hook are left out.

#include "params/media_control.h"

namespace lumivane {

template <class T>
class MediaParamT;

class UndoCtrl : public MediaControl {};

template <class T>
class UndoCtrlT : public UndoCtrl {
  public:
    explicit UndoCtrlT(MediaParamT<T>& owner) : param(&owner) {}
    // Destroyed before the list of its own parameter is released, so it takes
    // itself out rather than be detached after its end.
    ~UndoCtrlT() override {
        if (param != nullptr) {
            param->Remove(this);
        }
    }

    void Detach() override { param = nullptr; }
    void OnChanged(const MediaControl*) override {
        if (param != nullptr) {
            last = param->value;
        }
    }

    T last{};
    MediaParamT<T>* param = nullptr;
};

}  // namespace lumivane
