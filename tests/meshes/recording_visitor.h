#pragma once
// A field visitor for tests: describing an item records every value in visit
// order; a second visitor built from that record supplies the values back,
// the way the scene tools rebuild an item. It notes keys that repeat within
// one section or composite value.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "document/field_visitor.h"
#include "document/item_io.h"

namespace lumivane::testing {

class RecordingVisitor : public FieldVisitor {
  public:
    using Value = std::variant<std::uint32_t, std::int32_t, float, std::uint8_t, std::int64_t,
                               ds_string, ResourceEntry, NamedBlob, Guid, SectionTag>;

    RecordingVisitor() = default;
    // Supplies the values that `recorded` took, in the same order.
    explicit RecordingVisitor(std::vector<Value> recorded)
        : values(std::move(recorded)), supplying_(true) {}

    bool Supplies() const override { return supplying_; }

    void Unsigned(const char* key, std::uint32_t& v) override { Field(key, v); }
    void Signed(const char* key, std::int32_t& v) override { Field(key, v); }
    void Float(const char* key, float& v) override { Field(key, v); }
    void Byte(const char* key, std::uint8_t& v) override { Field(key, v); }
    void Int64(const char* key, std::int64_t& v) override { Field(key, v); }
    void String(const char* key, ds_string& v) override { Field(key, v); }
    void Entry(const char* key, ResourceEntry& v) override { Field(key, v); }
    void Blob(const char* key, NamedBlob& v) override { Field(key, v); }
    void GuidValue(const char* key, Guid& v) override { Field(key, v); }

    void BeginObject(const char* key) override { Open(key); }
    void EndObject() override { scopes_.pop_back(); }
    std::uint32_t BeginArray(const char* key, std::uint32_t count) override {
        Field(key, count);
        scopes_.emplace_back();
        return count;
    }
    void EndArray() override { scopes_.pop_back(); }
    void BeginSection(const char* key, SectionTag& tag) override {
        Field(key, tag);
        scopes_.emplace_back();
    }
    void EndSection() override { scopes_.pop_back(); }
    ds_string PeekClass(const char*) override {
        return std::get<SectionTag>(values.at(next_)).className;
    }

    std::vector<Value> values;
    std::vector<std::string> repeatedKeys;

  private:
    template <class T>
    void Field(const char* key, T& v) {
        NoteKey(key);
        if (supplying_) {
            v = std::get<T>(values.at(next_++));
        } else {
            values.emplace_back(v);
        }
    }
    void Open(const char* key) {
        NoteKey(key);
        scopes_.emplace_back();
    }
    void NoteKey(const char* key) {
        if (key != nullptr && !scopes_.back().insert(key).second) {
            repeatedKeys.emplace_back(key);
        }
    }

    bool supplying_ = false;
    std::size_t next_ = 0;
    std::vector<std::set<std::string>> scopes_{1};
};

}  // namespace lumivane::testing
