// The registration table: every class a registry creates, in table order.
// Static objects of one file are constructed in order of definition, before
// main, so the registries are complete before any document is read.

#include "document/class_registry.h"
#include "effects/central_fx.h"
#include "effects/directional_fx.h"
#include "effects/fire_fx.h"
#include "effects/pattern_copy_fx.h"
#include "effects/wave_light_water_fx.h"
#include "layers/background_layer.h"
#include "layers/fake_lake.h"
#include "layers/fake_underwater.h"
#include "layers/flame_light.h"
#include "layers/glass_ball_light.h"
#include "layers/matrix_code_light.h"
#include "layers/water_ring_light.h"
#include "meshes/butterfly_constructor.h"
#include "meshes/clock_constructor.h"
#include "meshes/drifting_array.h"
#include "objects/discharge_fx.h"
#include "objects/explosion.h"
#include "objects/flow.h"
#include "objects/lightning.h"
#include "objects/sprite_constructors.h"
#include "objects/static_objects.h"
#include "objects/static_text.h"
#include "scene/scene_document.h"
#include "slideshow/slide_container.h"
#include "sound/sound_ctrl.h"

namespace lumivane {

namespace {

// Layer entries build a slide's background layer. A slide reads its `layer` field, a
// std::shared_ptr<DS_2D_Light>, through LayerRegistry(), and the alias's second type argument is
// that same DS_2D_Light.
template <class T>
using Layer = RegisteredReader<IOF_Virtual_ReaderT_II<T, DS_2D_Light>>;
// Slide entries serve the slideshow's slides list, whose elements are
// std::shared_ptr<DS_SlideContainer> read through SlideRegistry().
template <class T>
using Slide = RegisteredReader<IOF_Virtual_ReaderT_II<T, DS_SlideContainer>>;
// Constructor entries take no second type. A slide's objects and sounds lists hold their items as
// std::unique_ptr<DS_IOF_Item> and read both lists through ConstructorRegistry().
template <class T>
using Constructor = RegisteredReader<IOF_Virtual_ReaderT<T>>;

// For each entry, the alias and the registry passed to it must agree. DS_2D_Light itself is
// registered, so a plain background layer can be read as well as the other layer classes.
const Layer<DS_2D_Light> r1(LayerRegistry(), u"DS_2D_Light");
const Layer<DS_FlameLight> r2(LayerRegistry(), u"DS_FlameLight");
const Layer<DS_GlassBallLight> r3(LayerRegistry(), u"DS_GlassBallLight");
const Layer<DS_MatrixCodeLight> r4(LayerRegistry(), u"DS_MatrixCodeLight");
// DS_SlideContainer is the only class in the slide registry; it sits among the layers, and each
// registry receives its entries in the order of this file.
const Slide<DS_SlideContainer> r5(SlideRegistry(), u"DS_SlideContainer");
const Layer<FakeUndervater> r6(LayerRegistry(), u"FakeUndervater");
const Layer<FakeLake2D> r7(LayerRegistry(), u"FakeLake2D");
const Layer<DS_WaterRingLight> r8(LayerRegistry(), u"DS_WaterRingLight");
// From here to the end of the table, every entry goes to the constructor registry, effects and
// meshes included.
const Constructor<DS_GodRayConstructor> r9(ConstructorRegistry(), u"DS_GodRayConstructor");
const Constructor<DS_SparkleConstructor> r10(ConstructorRegistry(), u"DS_SparkleConstructor");
const Constructor<DS_FlowConstructor> r11(ConstructorRegistry(), u"DS_FlowConstructor");
const Constructor<DS_FishConstructor> r12(ConstructorRegistry(), u"DS_FishConstructor");
const Constructor<DS_GhostConstructor> r13(ConstructorRegistry(), u"DS_GhostConstructor");
const Constructor<DS_FogConstructor> r14(ConstructorRegistry(), u"DS_FogConstructor");
const Constructor<DS_LightingConstructor> r15(ConstructorRegistry(), u"DS_LightingConstructor");
const Constructor<DS_GrassConstructor> r16(ConstructorRegistry(), u"DS_GrassConstructor");
const Constructor<DS_RainConstructor> r17(ConstructorRegistry(), u"DS_RainConstructor");
const Constructor<DS_StatObjConstructor> r18(ConstructorRegistry(), u"DS_StatObjConstructor");
const Constructor<DS_FlowerConstructor> r19(ConstructorRegistry(), u"DS_FlowerConstructor");
const Constructor<DS_BirdConstructor> r20(ConstructorRegistry(), u"DS_BirdConstructor");
const Constructor<DS_DischargeConstructor> r21(ConstructorRegistry(), u"DS_DischargeConstructor");
// The variables are never referred to anywhere; each object exists only so that its constructor
// runs and registers the class.
const Constructor<DS_DischargeFXConstructor> r22(ConstructorRegistry(),
                                                 u"DS_DischargeFXConstructor");
const Constructor<DS_ButterflyConstructor> r23(ConstructorRegistry(), u"DS_ButterflyConstructor");
const Constructor<DS_ClockConstructor> r24(ConstructorRegistry(), u"DS_ClockConstructor");
const Constructor<DS_BackgroundCopy> r25(ConstructorRegistry(), u"DS_BackgroundCopy");
const Constructor<DS_WavesFX> r26(ConstructorRegistry(), u"DS_WavesFX");
const Constructor<DS_LightFX> r27(ConstructorRegistry(), u"DS_LightFX");
const Constructor<DS_PatternBrush> r28(ConstructorRegistry(), u"DS_PatternBrush");
const Constructor<DS_PatternBrushC> r29(ConstructorRegistry(), u"DS_PatternBrushC");
const Constructor<DS_WaterFX> r30(ConstructorRegistry(), u"DS_WaterFX");
const Constructor<DS_MoveFX> r31(ConstructorRegistry(), u"DS_MoveFX");
const Constructor<DS_FireFX> r32(ConstructorRegistry(), u"DS_FireFX");
const Constructor<DS_ExpandFX> r33(ConstructorRegistry(), u"DS_ExpandFX");
const Constructor<DS_RadialWaveFX> r34(ConstructorRegistry(), u"DS_RadialWaveFX");
const Constructor<DS_RotationFX> r35(ConstructorRegistry(), u"DS_RotationFX");
const Constructor<DS_WaterfallFX> r36(ConstructorRegistry(), u"DS_WaterfallFX");
const Constructor<DS_BendFX> r37(ConstructorRegistry(), u"DS_BendFX");
const Constructor<DS_ExplosionConstructor> r38(ConstructorRegistry(), u"DS_ExplosionConstructor");
const Constructor<DS_LightningGN> r39(ConstructorRegistry(), u"DS_LightningGN");
const Constructor<DS_StaticTextConstructor> r40(ConstructorRegistry(),
                                                u"DS_StaticTextConstructor");
const Constructor<DS_3D_in_2D_array_Constructor> r41(ConstructorRegistry(),
                                                     u"DS_3D_in_2D_array_Constructor");
// Sound constructors share the constructor registry, because a slide's sounds list reads its items
// through ConstructorRegistry() just as its objects list does.
const Constructor<DS_WAV_Constructor> r42(ConstructorRegistry(), u"DS_WAV_Constructor");

// Written by hand to equal the number of rN objects above (42), so adding or removing an entry
// needs this value changed along with it.
constexpr std::size_t kTableSize = 42;

}  // namespace

// Returns the constant rather than a count taken from the registries. LoadSceneDocument refuses to
// load when it is 0, and that call from LoadSceneDocument is what brings this file's registrations
// into the program.
std::size_t RegisteredSceneClassCount() { return kTableSize; }

}  // namespace lumivane
