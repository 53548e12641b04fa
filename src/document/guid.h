#pragma once
// GUIDs, stored as strings in their braced registry form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <array>
#include <compare>
#include <cstdint>
#include <optional>

#include "document/archive.h"

namespace lumivane {

// The 16 bytes in their in-memory order (first three groups little-endian), so
// that ordering by the raw bytes matches the stored records' ordering.
struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    // Accepts exactly the braced form, hex digits in either case.
    static std::optional<Guid> Parse(std::u16string_view text);
    // Upper-case braced form.
    ds_string ToString() const;
    // A fresh random (version 4) GUID, for items created new. Uses the
    // system's entropy, never the scene's shared random generator.
    static Guid New();

    friend auto operator<=>(const Guid&, const Guid&) = default;
};

// An unparsable string reads as the all-zero GUID.
Guid ReadGuid(DS_IOF_Virtual& archive);
void WriteGuid(DS_IOF_Virtual& archive, const Guid& guid);

}  // namespace lumivane
