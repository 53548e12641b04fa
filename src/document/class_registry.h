#pragma once
// Reader objects that create items from their class name, and the three
// registries (layers, slides, constructors) that map class names to readers.
// Registries are created on first use, filled by static RegisteredReader
// objects before main runs, and read-only afterwards.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "document/item.h"
#include "document/section.h"

namespace lumivane {

class DS_2D_Light;
class DS_SlideContainer;

// Creates constructor items.
class IOF_Virtual_Reader {
public:
    virtual ~IOF_Virtual_Reader() = default;
    virtual std::unique_ptr<DS_IOF_Item> Create(DS_IOF_Virtual& archive,
                                                std::uint32_t version) const = 0;
    // A default item of the class, for the tools that build documents.
    virtual std::unique_ptr<DS_IOF_Item> New() const = 0;
};

// Creates items read as a kind of `Base` (layers, slides).
template <class Base>
class IOF_Virtual_ReaderII {
public:
    virtual ~IOF_Virtual_ReaderII() = default;
    virtual std::unique_ptr<Base> Create(DS_IOF_Virtual& archive, std::uint32_t version) const = 0;
    virtual std::unique_ptr<Base> New() const = 0;
};

// Constructs a default T and lets it read its body. The stored version is
// passed on: the newest classes' fields depend on it.
template <class T>
class IOF_Virtual_ReaderT final : public IOF_Virtual_Reader {
public:
    std::unique_ptr<DS_IOF_Item> Create(DS_IOF_Virtual& archive,
                                        std::uint32_t version) const override {
        auto item = std::make_unique<T>();
        item->Read(archive, version);
        return item;
    }
    std::unique_ptr<DS_IOF_Item> New() const override { return std::make_unique<T>(); }
};

template <class T, class Base>
class IOF_Virtual_ReaderT_II final : public IOF_Virtual_ReaderII<Base> {
public:
    std::unique_ptr<Base> Create(DS_IOF_Virtual& archive, std::uint32_t version) const override {
        auto item = std::make_unique<T>();
        item->Read(archive, version);
        return item;
    }
    std::unique_ptr<Base> New() const override { return std::make_unique<T>(); }
};

template <class Reader>
class ClassRegistry {
public:
    // `kind` names what the registry holds, for diagnostics ("layer", ...).
    explicit ClassRegistry(const char* kind) : kind_(kind) {}
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Stores the reader unless the name is already registered; returns whether it did.
    bool Add(std::u16string_view name, const Reader& reader) {
        return readers_.emplace(ds_string(name), &reader).second;
    }
    const Reader* Find(std::u16string_view name) const {
        const auto it = readers_.find(name);
        return it == readers_.end() ? nullptr : it->second;
    }
    const char* Kind() const { return kind_; }
    // Registered names, in name order.
    const std::map<ds_string, const Reader*, std::less<>>& Entries() const { return readers_; }

private:
    const char* kind_;
    std::map<ds_string, const Reader*, std::less<>> readers_;
};

using LayerReader = IOF_Virtual_ReaderII<DS_2D_Light>;
using SlideReader = IOF_Virtual_ReaderII<DS_SlideContainer>;

ClassRegistry<LayerReader>& LayerRegistry();
ClassRegistry<SlideReader>& SlideRegistry();
ClassRegistry<IOF_Virtual_Reader>& ConstructorRegistry();

// A reader with static storage duration that registers itself, once, when
// constructed. Define these at namespace scope in one file, in registration order.
template <class ConcreteReader>
class RegisteredReader {
public:
    template <class Registry>
    RegisteredReader(Registry& registry, std::u16string_view name) {
        registry.Add(name, reader_);
    }
    RegisteredReader(const RegisteredReader&) = delete;
    RegisteredReader& operator=(const RegisteredReader&) = delete;

private:
    ConcreteReader reader_;
};

// Polymorphic read: the class is chosen by its stored name. An unknown name
// is a format error of the whole document: the format stores no body length,
// so the unknown body could not be skipped.
template <class Reader>
auto ReadPolymorphicSection(DS_IOF_Virtual& archive, const ClassRegistry<Reader>& registry) {
    const std::size_t start = archive.Position();
    const SectionHeader header = ReadSectionHeader(archive);
    const Reader* reader = registry.Find(header.className);
    if (reader == nullptr) {
        throw FormatError(start, "unknown class name \"" + ToUtf8(header.className) +
                                     "\" where a " + registry.Kind() + " is expected");
    }
    decltype(reader->Create(archive, header.version)) item;
    WithinSection(header.className, [&] { item = reader->Create(archive, header.version); });
    return item;
}

}  // namespace lumivane
