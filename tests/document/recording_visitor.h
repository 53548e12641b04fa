#pragma once
// A field visitor for tests, standing in for the scene tools. Describing an
// item records every value in visit order and notes keys that repeat within
// one section, composite value or array; a second visitor built from that
// record supplies the values back to a fresh item, the way the tools rebuild
// an item from its JSON.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/field_visitor.h"
#include "document/item_io.h"

namespace lumivane::testing {

class RecordingVisitor : public FieldVisitor {
  public:
    using Value = std::variant<std::uint32_t, std::int32_t, float, std::uint8_t, std::int64_t,
                               ds_string, ResourceEntry, NamedBlob, Guid, SectionTag>;

    // Takes values.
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

    void BeginObject(const char* key) override {
        NoteKey(key);
        scopes_.emplace_back();
    }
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
    // The class name of the next section to be supplied.
    ds_string PeekClass(const char*) override {
        if (next_ < values.size()) {
            if (const auto* tag = std::get_if<SectionTag>(&values[next_])) {
                return tag->className;
            }
        }
        ADD_FAILURE() << "value " << next_ << " is not a section";
        return {};
    }

    // How many recorded values have been supplied so far.
    std::size_t supplied() const { return next_; }

    // True when any recorded value is of type T.
    template <class T>
    bool Holds() const {
        for (const Value& value : values) {
            if (std::holds_alternative<T>(value)) {
                return true;
            }
        }
        return false;
    }

    std::vector<Value> values;
    std::vector<std::string> repeatedKeys;

  private:
    // A supplied value of the wrong type, or one past the record, is a test
    // failure and leaves the field unchanged.
    template <class T>
    void Field(const char* key, T& v) {
        NoteKey(key);
        if (!supplying_) {
            values.emplace_back(v);
            return;
        }
        if (next_ >= values.size()) {
            ADD_FAILURE() << "more fields asked for than recorded, at \"" << Name(key) << "\"";
            return;
        }
        const T* stored = std::get_if<T>(&values[next_++]);
        if (stored == nullptr) {
            ADD_FAILURE() << "value " << next_ - 1 << " has another type, at \"" << Name(key)
                          << "\"";
            return;
        }
        v = *stored;
    }
    void NoteKey(const char* key) {
        if (key != nullptr && !scopes_.back().insert(key).second) {
            repeatedKeys.emplace_back(key);
        }
    }
    static const char* Name(const char* key) { return key != nullptr ? key : "(element)"; }

    bool supplying_ = false;
    std::size_t next_ = 0;
    std::vector<std::set<std::string>> scopes_{1};
};

}  // namespace lumivane::testing
