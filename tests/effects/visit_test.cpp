#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "document/field_visitor.h"
#include "effect_bytes.h"

namespace lumivane::testing {
namespace {

// The scene tools' view of an item, reduced to its essentials: a taking
// visitor records every value in order and checks that keys are unique
// within each section; a supplying visitor plays the record back.
using Value = std::variant<std::uint32_t, std::int32_t, float, std::uint8_t, std::int64_t,
                           ds_string, Guid, SectionTag>;

class Recorder : public FieldVisitor {
public:
    bool Supplies() const override { return false; }
    void Unsigned(const char* key, std::uint32_t& v) override { Put(key, v); }
    void Signed(const char* key, std::int32_t& v) override { Put(key, v); }
    void Float(const char* key, float& v) override { Put(key, v); }
    void Byte(const char* key, std::uint8_t& v) override { Put(key, v); }
    void Int64(const char* key, std::int64_t& v) override { Put(key, v); }
    void String(const char* key, ds_string& v) override { Put(key, v); }
    void Entry(const char*, ResourceEntry&) override { ADD_FAILURE() << "no entries in effects"; }
    void Blob(const char*, NamedBlob&) override { ADD_FAILURE() << "no blobs in effects"; }
    void GuidValue(const char* key, Guid& v) override { Put(key, v); }
    void BeginObject(const char* key) override { Open(key); }
    void EndObject() override { scopes.pop_back(); }
    std::uint32_t BeginArray(const char* key, std::uint32_t count) override {
        Put(key, count);
        scopes.emplace_back();
        return count;
    }
    void EndArray() override { scopes.pop_back(); }
    void BeginSection(const char* key, SectionTag& tag) override {
        Put(key, tag);
        scopes.emplace_back();
    }
    void EndSection() override { scopes.pop_back(); }
    ds_string PeekClass(const char*) override { return {}; }

    std::vector<Value> values;

private:
    void Open(const char* key) {
        Key(key);
        scopes.emplace_back();
    }
    void Key(const char* key) {
        if (key == nullptr || scopes.empty()) {
            return;
        }
        EXPECT_TRUE(scopes.back().insert(key).second) << "key \"" << key << "\" repeats";
    }
    template <class T>
    void Put(const char* key, const T& v) {
        Key(key);
        values.emplace_back(v);
    }

    std::vector<std::set<std::string>> scopes{1};
};

class Player : public FieldVisitor {
public:
    explicit Player(const std::vector<Value>& recorded) : values(recorded) {}

    bool Supplies() const override { return true; }
    void Unsigned(const char*, std::uint32_t& v) override { Take(v); }
    void Signed(const char*, std::int32_t& v) override { Take(v); }
    void Float(const char*, float& v) override { Take(v); }
    void Byte(const char*, std::uint8_t& v) override { Take(v); }
    void Int64(const char*, std::int64_t& v) override { Take(v); }
    void String(const char*, ds_string& v) override { Take(v); }
    void Entry(const char*, ResourceEntry&) override { ADD_FAILURE(); }
    void Blob(const char*, NamedBlob&) override { ADD_FAILURE(); }
    void GuidValue(const char*, Guid& v) override { Take(v); }
    void BeginObject(const char*) override {}
    void EndObject() override {}
    std::uint32_t BeginArray(const char*, std::uint32_t) override {
        std::uint32_t count = 0;
        Take(count);
        return count;
    }
    void EndArray() override {}
    void BeginSection(const char*, SectionTag& tag) override { Take(tag); }
    void EndSection() override {}
    ds_string PeekClass(const char*) override { return {}; }

    std::size_t next = 0;

private:
    template <class T>
    void Take(T& v) {
        if (next >= values.size()) {
            ADD_FAILURE() << "more fields supplied than recorded";
            return;
        }
        const T* stored = std::get_if<T>(&values[next++]);
        if (stored == nullptr) {
            ADD_FAILURE() << "field " << next - 1 << " has another type";
            return;
        }
        v = *stored;
    }

    const std::vector<Value>& values;
};

// Describing an item and building a new one from the description gives the
// same stored bytes, at every version, with every key unique in its section.
TEST(EffectsVisit, DescribedItemsRebuildToTheSameBytes) {
    for (const StoredCase& c : EveryStoredForm()) {
        SCOPED_TRACE(c.label);
        const auto item = LoadEffect(c.bytes);
        ASSERT_NE(item, nullptr);
        Recorder recorder;
        item->VisitFields(recorder, "item");

        ByteReader header(c.bytes);
        const auto rebuilt = Effects().Find(ReadSectionHeader(header.archive()).className)->New();
        Player player(recorder.values);
        rebuilt->VisitFields(player, "item");
        EXPECT_EQ(player.next, recorder.values.size());
        EXPECT_EQ(Saved(*rebuilt), c.bytes);
    }
}

}  // namespace
}  // namespace lumivane::testing
