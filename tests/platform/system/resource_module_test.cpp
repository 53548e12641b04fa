/*
 * Tests FindResourceModule, which looks a module up by file name and returns its resource table,
 * searched by type and id through Find. Names match without letter case and only as bare file
 * names. The empty name stands for the program's own table, which SetOwnResources replaces.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/system/resource_module.h"

namespace lumivane {
namespace {

TEST(SystemResourceModules, SharedModuleHoldsTheDefaultPictures) {
    const ResourceModule* shared = FindResourceModule(u"common_res.dll");
    ASSERT_NE(shared, nullptr);
    for (std::uint32_t id : {5u, 6u}) {
        const auto bytes = shared->Find(ResourceType::Picture, id);
        ASSERT_TRUE(bytes.has_value()) << id;
        ASSERT_GT(bytes->size(), 8u);
        EXPECT_EQ((*bytes)[1], 'P') << "a PNG";
    }
    // The same id under another type is not found: lookup uses type and id together.
    EXPECT_FALSE(shared->Find(ResourceType::Data, 5).has_value()) << "types are separate";
    EXPECT_FALSE(shared->Find(ResourceType::Picture, 4).has_value());
}

TEST(SystemResourceModules, NamesFindOnlyTheBuiltInModules) {
    EXPECT_EQ(FindResourceModule(u"COMMON_RES.DLL"), FindResourceModule(u"common_res.dll"))
        << "file names compare without letter case";
    EXPECT_EQ(FindResourceModule(u"other.dll"), nullptr);
    // A name with folders in front does not match the bare file name.
    EXPECT_EQ(FindResourceModule(u"C:\\Windows\\common_res.dll"), nullptr);
    ASSERT_NE(FindResourceModule(u""), nullptr) << "the program's own resources";
}

TEST(SystemResourceModules, OwnResourcesAreWhatTheProgramSets) {
    const ResourceModule* own = FindResourceModule(u"");
    EXPECT_FALSE(own->Find(ResourceType::Picture, 107).has_value());
    static constexpr std::array<std::uint8_t, 3> kDocument = {1, 2, 3};
    static const ModuleResource kOwn[] = {{107, ResourceType::Picture, kDocument}};
    SetOwnResources(kOwn);
    const auto found = FindResourceModule(u"")->Find(ResourceType::Picture, 107);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 3u);
    EXPECT_FALSE(FindResourceModule(u"")->Find(ResourceType::Picture, 110).has_value());
    // Emptied again so that later tests find no own resources.
    SetOwnResources({});
}

}  // namespace
}  // namespace lumivane
