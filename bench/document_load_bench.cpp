// Loading a large document against a plain memcpy of its bytes: loading makes
// one copy of each embedded file and no other pass over it, so the load should
// take less than twice as long as the memcpy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "scene/scene_document.h"

namespace {

using namespace lumivane;

constexpr std::size_t kEntryBytes = 4 << 20;  // 4 MiB per embedded file
constexpr std::size_t kEntries = 32;          // 128 MiB in all

const std::vector<std::uint8_t>& LargeDocument() {
    static const std::vector<std::uint8_t> bytes = [] {
        SceneDocument doc;
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->layer = std::make_shared<DS_2D_Light>();
        doc.root.slides.push_back(slide);
        for (std::size_t i = 0; i < kEntries; ++i) {
            LinkedFiles files;
            files.key = {u"C:\\Pictures\\picture.jpg", static_cast<std::int64_t>(i)};
            ResourceEntry entry;
            entry.name = files.key.path;
            entry.data.resize(kEntryBytes);
            std::memset(entry.data.data(), static_cast<int>(i), kEntryBytes);
            entry.size = kEntryBytes;
            files.entries.push_back(std::move(entry));
            doc.resources.images.push_back(std::move(files));
        }
        return SaveSceneDocument(doc);
    }();
    return bytes;
}

void BM_LoadDocument(benchmark::State& state) {
    const auto& bytes = LargeDocument();
    for (auto _ : state) {
        LoadedSceneDocument loaded = LoadSceneDocument(bytes);
        benchmark::DoNotOptimize(loaded.end);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The floor: a plain memcpy of the whole document into a buffer made once.
void BM_Memcpy(benchmark::State& state) {
    const auto& bytes = LargeDocument();
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The same copy into fresh allocations of the embedded files' sizes, as
// loading makes them: this adds the first touch of new memory, which the
// kernel has to hand out zeroed.
void BM_MemcpyIntoFreshAllocations(benchmark::State& state) {
    const auto& bytes = LargeDocument();
    for (auto _ : state) {
        std::vector<ByteVector> copies(kEntries);
        for (std::size_t i = 0; i < kEntries; ++i) {
            copies[i].resize(kEntryBytes);
            std::memcpy(copies[i].data(), bytes.data() + i * kEntryBytes, kEntryBytes);
        }
        benchmark::DoNotOptimize(copies.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyIntoFreshAllocations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
