// Feeds arbitrary bytes to the archive primitives and to section and registry
// reads. Only the document format error may escape a read; anything else (a
// crash, a sanitizer report, another exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/archive_reader.h"
#include "document/format_error.h"
#include "document/guid.h"
#include "document/list_io.h"
#include "document/test_items.h"

namespace {

using namespace lumivane;

// Reads primitives in the order the op bytes choose.
void ReadPrimitives(std::span<const std::uint8_t> ops, DS_IOF_Virtual& ar) {
    for (std::uint8_t op : ops) {
        switch (op % 14) {
            case 0: {
                ResourceEntry e;
                ar.ReadResourceEntry(e);
                break;
            }
            case 1: {
                NamedBlob b;
                ar.ReadNamedBlob(b);
                break;
            }
            case 2: ar.String(); break;
            case 3: ar.Int64(); break;
            case 4: ar.Float(); break;
            case 5: {
                Pair64 p;
                ar.ReadPair64(p);
                break;
            }
            case 6: ar.Count(); break;
            case 7: ar.Unsigned(); break;
            case 8: {
                std::uint8_t f;
                ar.ReadFlag(f);
                break;
            }
            case 9: ar.Byte(); break;
            case 10: ar.Signed(); break;
            case 11: ReadGuid(ar); break;
            case 12: ReadFileLinkKey(ar); break;
            case 13: {
                std::vector<ds_string> texts;
                ReadList(ar, texts, [](DS_IOF_Virtual& a) { return a.String(); });
                break;
            }
        }
    }
}

struct Registry {
    ClassRegistry<IOF_Virtual_Reader> things{"constructor"};
    RegisteredReader<IOF_Virtual_ReaderT<testing::TestThing>> thing{things, u"TestThing"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Registry registry;
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    try {
        if (mode & 1) {
            // Up to 16 op bytes, then the data they read.
            const std::size_t opCount = std::min<std::size_t>(mode >> 4, rest.size());
            ResourceBuffer buffer(rest.subspan(opCount));
            DS_IOF_R<ResourceBuffer> archive(buffer);
            ReadPrimitives(rest.first(opCount), archive);
        } else {
            ResourceBuffer buffer(rest);
            DS_IOF_R<ResourceBuffer> archive(buffer);
            archive.String();
            testing::TestContainer container(registry.things);
            ReadFixedSection(archive, container);
        }
    } catch (const FormatError&) {
        // The expected outcome for damaged data.
    }
    return 0;
}
