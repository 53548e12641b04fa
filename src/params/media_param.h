#pragma once
// Parameters: observable values. Changing a value through Set tells every
// attached control except the one that caused the change. Parameters do not
// own their controls; destroying a parameter detaches the controls left in
// its list. Single-threaded: controls must not attach or remove controls of
// the parameter that is notifying them.
//
// Copies take the value only: a copy starts with no controls of the source
// (and, for MediaParamT, with a fresh undo of its own). Copy assignment stores
// through Set(v, nullptr). Controls point at parameters, so moves are not
// member-wise: a move is a copy.

#include <cstddef>
#include <utility>
#include <vector>

#include "document/archive.h"
#include "document/field_visitor.h"
#include "params/media_control.h"
#include "params/param_io.h"
#include "params/undo_control.h"

namespace lumivane {

class MediaParam {
  public:
    MediaParam() = default;
    MediaParam(const MediaParam&) noexcept {}
    MediaParam& operator=(const MediaParam&) noexcept { return *this; }
    // Detaches every control still in the list, in list order.
    virtual ~MediaParam();

    // Appends `control`; attaching the same control twice lists it twice.
    void Attach(MediaControl* control);
    // Takes out every entry equal to `control`.
    void Remove(const MediaControl* control);
    // Calls OnChanged(source) on every listed control other than `source`.
    void Notify(const MediaControl* source);

    const std::vector<MediaControl*>& controls() const { return controls_; }

  private:
    std::vector<MediaControl*> controls_;
};

// A parameter without undo.
template <class T>
class MediaParamTB : public MediaParam {
  public:
    MediaParamTB() = default;
    explicit MediaParamTB(T initial) : value(std::move(initial)) {}
    MediaParamTB(const MediaParamTB& other) : MediaParam(), value(other.value) {}
    MediaParamTB(MediaParamTB&& other) : MediaParamTB(std::as_const(other)) {}
    MediaParamTB& operator=(const MediaParamTB& other) {
        Set(other.value, nullptr);
        return *this;
    }
    MediaParamTB& operator=(MediaParamTB&& other) { return *this = std::as_const(other); }
    ~MediaParamTB() override = default;

    // Stores `v` and notifies when it differs from the current value; an
    // equal value changes nothing and notifies nobody.
    void Set(const T& v, const MediaControl* source) {
        if (!(v == value)) {
            value = v;
            Notify(source);
        }
    }

    // The value in its document encoding; a read value is stored through Set
    // so that derived values and function controls follow it.
    void Read(DS_IOF_Virtual& archive) {
        T v{};
        ReadValue(archive, v);
        Set(v, nullptr);
    }
    void Write(DS_IOF_Virtual& archive) const { WriteValue(archive, value); }
    // Shows the value to the scene tools, or takes it from them through Set.
    void Visit(FieldVisitor& visitor, const char* key) {
        T v = value;
        VisitValue(visitor, key, v);
        if (visitor.Supplies()) {
            Set(v, nullptr);
        }
    }

    T value{};
};

// A parameter with an undo control, attached as its first control.
template <class T>
class MediaParamT : public MediaParamTB<T> {
  public:
    MediaParamT() : undo(*this) { AttachUndo(); }
    explicit MediaParamT(T initial) : MediaParamTB<T>(std::move(initial)), undo(*this) {
        AttachUndo();
    }
    MediaParamT(const MediaParamT& other) : MediaParamTB<T>(other), undo(*this) { AttachUndo(); }
    MediaParamT(MediaParamT&& other) : MediaParamT(std::as_const(other)) {}
    MediaParamT& operator=(const MediaParamT& other) {
        this->Set(other.value, nullptr);
        return *this;
    }
    MediaParamT& operator=(MediaParamT&& other) { return *this = std::as_const(other); }
    ~MediaParamT() override = default;

    UndoCtrlT<T> undo;

  private:
    void AttachUndo() {
        this->Attach(&undo);
        undo.OnChanged(nullptr);
    }
};

}  // namespace lumivane
