#pragma once
// Device resources as counted handles. Copying a handle shares the object; the
// object goes when its last handle does. A default-constructed handle, or one
// returned by a failed creation, is empty: its operations do nothing and the
// device skips drawing that needs it. Handles are created by a Device and
// must be used with that device, on its thread, and released before it.

#include <cstdint>
#include <memory>

#include "platform/gfx/types.h"

namespace lumivane::gfx {

// Device objects alive in this process; tests check it returns to its start.
int64_t liveObjectCount();

// Whether a texture of this description can be locked: managed, or dynamic in
// the default pool, and never a render target.
bool isLockable(const TextureDesc& desc);
// Row pitch and row count of one level: rows of 4x4 blocks when compressed.
void levelLayout(Format format, uint32_t width, uint32_t height, uint32_t& pitch, uint32_t& rows);
// The full mip chain's length for a size.
uint32_t fullMipCount(uint32_t width, uint32_t height);

namespace detail {

// One device's live objects that a reset cannot keep: default-pool resources,
// render targets and depth surfaces.
struct DefaultPoolCount {
    int64_t live = 0;
};

class DeviceObject {
  public:
    DeviceObject();
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;
    virtual ~DeviceObject();

    // Counts the object in its device's default pool for as long as it lives.
    void countInDefaultPool(std::shared_ptr<DefaultPoolCount> count);

  private:
    std::shared_ptr<DefaultPoolCount> defaultPool_;
};

class SurfaceObject : public DeviceObject {
  public:
    explicit SurfaceObject(const SurfaceDesc& desc) : desc_(desc) {}
    const SurfaceDesc& desc() const { return desc_; }

  private:
    SurfaceDesc desc_;
};

class TextureObject : public DeviceObject {
  public:
    explicit TextureObject(const TextureDesc& desc) : desc_(desc) {}
    const TextureDesc& desc() const { return desc_; }
    virtual LockedRect lock(uint32_t level) = 0;
    virtual void unlock(uint32_t level) = 0;
    virtual std::shared_ptr<SurfaceObject> surface(uint32_t level) = 0;
    // Refills levels 1 and beyond from level 0; a device without pixels, or
    // a compressed texture, leaves them as they are.
    virtual void generateMipSubLevels() {}

  private:
    TextureDesc desc_;
};

class BufferObject : public DeviceObject {
  public:
    BufferObject(uint32_t size, uint32_t fvf) : size_(size), fvf_(fvf) {}
    uint32_t size() const { return size_; }
    uint32_t fvf() const { return fvf_; }
    virtual void* lock(uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void unlock() = 0;

  private:
    uint32_t size_;
    uint32_t fvf_;
};

}  // namespace detail

template <class Object>
class Handle {
  public:
    Handle() = default;
    explicit Handle(std::shared_ptr<Object> object) : object_(std::move(object)) {}

    explicit operator bool() const { return object_ != nullptr; }
    void reset() { object_.reset(); }
    // For device implementations.
    Object* object() const { return object_.get(); }
    const std::shared_ptr<Object>& shared() const { return object_; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.object_ == b.object_; }

  private:
    std::shared_ptr<Object> object_;
};

// A colour or depth buffer: a texture level, a standalone render target or
// depth surface, or the back buffer.
class Surface : public Handle<detail::SurfaceObject> {
  public:
    using Handle::Handle;
    SurfaceDesc desc() const { return *this ? object()->desc() : SurfaceDesc{}; }
};

class Texture : public Handle<detail::TextureObject> {
  public:
    using Handle::Handle;
    TextureDesc desc() const { return *this ? object()->desc() : TextureDesc{}; }
    uint32_t levelWidth(uint32_t level) const;
    uint32_t levelHeight(uint32_t level) const;
    // Rows from the top; the whole level. Fails for render targets and for
    // default-pool textures without usage::Dynamic.
    LockedRect lock(uint32_t level = 0) { return *this ? object()->lock(level) : LockedRect{}; }
    void unlock(uint32_t level = 0) {
        if (*this)
            object()->unlock(level);
    }
    Surface surface(uint32_t level = 0) const {
        return *this ? Surface(object()->surface(level)) : Surface();
    }
    // Filters each level below the first from the one above it (a box
    // filter), for a texture that was filled at level 0 only.
    void generateMipSubLevels() {
        if (*this)
            object()->generateMipSubLevels();
    }
};

// Vertex data laid out by a flexible vertex format.
class VertexBuffer : public Handle<detail::BufferObject> {
  public:
    using Handle::Handle;
    uint32_t size() const { return *this ? object()->size() : 0; }
    uint32_t fvf() const { return *this ? object()->fvf() : 0; }
    // The bytes [offset, offset + size) (size 0: to the end) for writing;
    // unlock() hands them to the device. flags are lockFlags. Null when
    // empty or out of range.
    void* lock(uint32_t offset = 0, uint32_t size = 0, uint32_t flags = lockFlags::None) {
        return *this ? object()->lock(offset, size, flags) : nullptr;
    }
    void unlock() {
        if (*this)
            object()->unlock();
    }
};

// 16-bit indices.
class IndexBuffer : public Handle<detail::BufferObject> {
  public:
    using Handle::Handle;
    uint32_t size() const { return *this ? object()->size() : 0; }
    // As VertexBuffer::lock.
    void* lock(uint32_t offset = 0, uint32_t size = 0, uint32_t flags = lockFlags::None) {
        return *this ? object()->lock(offset, size, flags) : nullptr;
    }
    void unlock() {
        if (*this)
            object()->unlock();
    }
};

}  // namespace lumivane::gfx
