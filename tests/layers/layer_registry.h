/*
 * Reads a layer section through a registry of the tests' own, chosen by the section's class name,
 * and checks that the layer used up every byte. The public registry is declared before the private
 * readers, so it is constructed first and each reader can be built with it and its class name.
 * ReadAs then narrows the result to one class, and Saved writes any item back to bytes.
 */
#pragma once
// A layer registry of the tests' own, holding every layer class the way the
// player's registry does, so that documents are read through the same
// polymorphic path.

#include <gtest/gtest.h>

#include <memory>

#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/test_bytes.h"
#include "layers/background_layer.h"
#include "layers/fake_lake.h"
#include "layers/fake_underwater.h"
#include "layers/flame_light.h"
#include "layers/glass_ball_light.h"
#include "layers/matrix_code_light.h"
#include "layers/water_ring_light.h"

namespace lumivane::testing {

class TestLayers {
public:
    std::unique_ptr<DS_2D_Light> Read(const Bytes& bytes) const {
        ByteReader reader(bytes);
        auto layer = ReadPolymorphicSection(reader.archive(), registry);
        // Leftover bytes mean a field went unread, but the layer is still returned so the test can
        // check its fields.
        EXPECT_EQ(reader.buffer().Remaining(), 0u) << "bytes left after the layer";
        return layer;
    }

    template <class T>
    std::unique_ptr<T> ReadAs(const Bytes& bytes) const {
        auto layer = Read(bytes);
        auto* typed = dynamic_cast<T*>(layer.get());
        EXPECT_NE(typed, nullptr) << "read as another class";
        if (typed == nullptr) {
            return nullptr;
        }
        // On a mismatch the untyped pointer still owns and frees the layer. Ownership moves only
        // after the cast succeeds, so the layer is deleted once.
        layer.release();
        return std::unique_ptr<T>(typed);
    }

    ClassRegistry<LayerReader> registry{"layer"};

private:
    template <class T>
    using Reader = RegisteredReader<IOF_Virtual_ReaderT_II<T, DS_2D_Light>>;

    Reader<DS_2D_Light> plain_{registry, u"DS_2D_Light"};
    Reader<DS_FlameLight> flame_{registry, u"DS_FlameLight"};
    Reader<DS_GlassBallLight> glassBall_{registry, u"DS_GlassBallLight"};
    Reader<DS_MatrixCodeLight> matrixCode_{registry, u"DS_MatrixCodeLight"};
    Reader<FakeUndervater> underwater_{registry, u"FakeUndervater"};
    Reader<FakeLake2D> lake_{registry, u"FakeLake2D"};
    Reader<DS_WaterRingLight> waterRing_{registry, u"DS_WaterRingLight"};
};

inline Bytes Saved(const DS_IOF_Item& item) {
    DS_IOF_W w;
    item.Save(w);
    return w.Bytes();
}

}  // namespace lumivane::testing
