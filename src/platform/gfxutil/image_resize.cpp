/*
 * Resamples packed byte texels in two separable passes. buildTaps turns a change in axis length
 * into a fixed number of normalised source taps per destination texel, once for columns and once
 * for rows. resizeFiltered filters each needed source row horizontally into floats, keeps those
 * rows in a ring keyed by row index, and blends ring rows with the vertical taps into rounded
 * bytes. resizeTexels picks the path: None copies the overlapping top-left block into a
 * zero-filled buffer, and the other filters build both tap tables and dispatch on channel count.
 */
#include "platform/gfxutil/image_resize.h"

#include <algorithm>
#include <cmath>

namespace lumivane::textures {

namespace {

// For one axis: the source texels and weights behind every destination texel.
struct Taps {
    uint32_t perTexel = 0;        // taps stored per destination texel (unused ones weigh 0)
    std::vector<uint32_t> index;  // perTexel entries per destination texel
    // Each texel's non-zero weights sum to one; padding slots weigh 0 and point at source texel 0.
    std::vector<float> weight;
};

Taps buildTaps(uint32_t src, uint32_t dst, ResizeFilter filter) {
    Taps t;
    const double scale = double(src) / dst;
    if (filter == ResizeFilter::Point) {
        t.perTexel = 1;
        for (uint32_t i = 0; i < dst; ++i) {
            // Takes the source texel under the destination centre: shrinking 4 to 2 (scale 2)
            // picks texels 1 and 3, and the min keeps rounding at the far edge inside the source.
            t.index.push_back(std::min(uint32_t((i + 0.5) * scale), src - 1));
            t.weight.push_back(1.0f);
        }
        return t;
    }
    // When enlarging (scale below 1), the footprint stays one source texel wide, so the kernel
    // interpolates instead of narrowing.
    const double support = std::max(scale, 1.0);
    // Triangle reaches one support either side, box half of it.
    const double reach = filter == ResizeFilter::Triangle ? support : support * 0.5;
    // Leaves room for every texel the footprint can touch, plus one spare slot on each side for
    // the floor and ceil of its bounds.
    t.perTexel = uint32_t(std::ceil(2 * reach)) + 2;
    t.index.assign(size_t{dst} * t.perTexel, 0);
    t.weight.assign(size_t{dst} * t.perTexel, 0.0f);
    uint32_t used = 1;
    for (uint32_t i = 0; i < dst; ++i) {
        // The destination texel centre in source coordinates; the loop below walks the source
        // texels whose span can meet the footprint.
        const double centre = (i + 0.5) * scale;
        const int64_t first = int64_t(std::floor(centre - reach));
        double total = 0;
        uint32_t n = 0;
        double w[64];
        int64_t at[64];
        for (int64_t x = first; x <= int64_t(std::ceil(centre + reach)) && n < t.perTexel; ++x) {
            double weight;
            if (filter == ResizeFilter::Triangle) {
                weight = std::max(0.0, 1.0 - std::abs(x + 0.5 - centre) / support);
            } else {
                // Overlap of texel [x, x + 1] with the footprint.
                weight = std::max(0.0, std::min<double>(x + 1, centre + reach) -
                                           std::max<double>(x, centre - reach));
            }
            if (weight <= 0)
                continue;
            w[n] = weight;
            // Out-of-range taps fold onto the edge texel, which repeats the border. Enlarging 2 to
            // 4 with Triangle, texel 0 has centre 0.25 and gets 0.25 from x = -1 and 0.75 from x =
            // 0, and both read source texel 0.
            at[n] = std::clamp<int64_t>(x, 0, int64_t(src) - 1);
            total += weight;
            ++n;
            if (n == 64)
                break;
        }
        for (uint32_t k = 0; k < n; ++k) {
            t.index[size_t{i} * t.perTexel + k] = uint32_t(at[k]);
            // Dividing by the total keeps brightness when a footprint is clipped or clamped: Box 4
            // to 2 gives texel 0 taps 0 and 1 at 0.5 each.
            t.weight[size_t{i} * t.perTexel + k] = float(w[k] / total);
        }
        used = std::max(used, n);
    }
    // Keep only as many taps per texel as some texel needs (two when enlarging).
    if (used < t.perTexel) {
        // Repacks into a narrower table, so the later loops visit fewer padding slots and the row
        // ring in resizeFiltered is smaller.
        Taps trimmed;
        trimmed.perTexel = used;
        for (uint32_t i = 0; i < dst; ++i) {
            for (uint32_t k = 0; k < used; ++k) {
                trimmed.index.push_back(t.index[size_t{i} * t.perTexel + k]);
                trimmed.weight.push_back(t.weight[size_t{i} * t.perTexel + k]);
            }
        }
        return trimmed;
    }
    return t;
}

// Filters one source row horizontally into floats.
template <uint32_t C>
void filterRow(const uint8_t* in, uint32_t dw, const Taps& tx, float* o) {
    for (uint32_t x = 0; x < dw; ++x) {
        const uint32_t* idx = &tx.index[size_t{x} * tx.perTexel];
        const float* wt = &tx.weight[size_t{x} * tx.perTexel];
        float sum[C] = {};
        // Every stored tap runs, padding included; a padding tap reads texel 0 and adds nothing.
        for (uint32_t k = 0; k < tx.perTexel; ++k) {
            const uint8_t* p = in + size_t{idx[k]} * C;
            for (uint32_t c = 0; c < C; ++c)
                sum[c] += wt[k] * float(p[c]);
        }
        for (uint32_t c = 0; c < C; ++c)
            o[size_t{x} * C + c] = sum[c];
    }
}

// Rows first, then columns. Destination rows use neighbouring source rows, in
// increasing order, so the filtered source rows live in a small ring.
template <uint32_t C>
void resizeFiltered(const Texels& src, uint32_t sw, uint32_t dw, uint32_t dh, const Taps& tx,
                    const Taps& ty, Texels& out) {
    const size_t rowFloats = size_t{dw} * C;
    // One slot per vertical tap. A destination row's taps are consecutive source rows, so row %
    // ringSize gives them distinct slots and none evicts another.
    const uint32_t ringSize = ty.perTexel;
    std::vector<float> ring(rowFloats * ringSize);
    std::vector<int64_t> ringRow(ringSize, -1);
    std::vector<float> acc(rowFloats);
    std::vector<const float*> inputs(ringSize);
    std::vector<float> weights(ringSize);
    for (uint32_t y = 0; y < dh; ++y) {
        uint32_t n = 0;
        for (uint32_t k = 0; k < ty.perTexel; ++k) {
            const float wt = ty.weight[size_t{y} * ty.perTexel + k];
            if (wt == 0)
                continue;
            const uint32_t row = ty.index[size_t{y} * ty.perTexel + k];
            const uint32_t slot = row % ringSize;
            float* filtered = ring.data() + slot * rowFloats;
            // A row already filtered for the previous destination row is reused. ringRow starting
            // at -1 marks every slot as empty.
            if (ringRow[slot] != row) {
                filterRow<C>(src.data() + size_t{row} * sw * C, dw, tx, filtered);
                ringRow[slot] = row;
            }
            inputs[n] = filtered;
            weights[n] = wt;
            ++n;
        }
        // rowFloats also equals the byte count of one output row, because each channel is one
        // byte.
        uint8_t* o = out.data() + size_t{y} * rowFloats;
        // Adding 0.5 before truncation rounds to nearest; the clamp catches float sums that stray
        // just past 0..255.
        auto toByte = [](float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
        // One or two rows (copying and enlarging) blend in one pass.
        if (n == 1) {
            const float* a = inputs[0];
            for (size_t i = 0; i < rowFloats; ++i)
                o[i] = toByte(a[i]);
        } else if (n == 2) {
            const float *a = inputs[0], *b = inputs[1];
            const float wa = weights[0], wb = weights[1];
            for (size_t i = 0; i < rowFloats; ++i)
                o[i] = toByte(wa * a[i] + wb * b[i]);
        } else {
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (uint32_t k = 0; k < n; ++k)
                for (size_t i = 0; i < rowFloats; ++i)
                    acc[i] += weights[k] * inputs[k][i];
            for (size_t i = 0; i < rowFloats; ++i)
                o[i] = toByte(acc[i]);
        }
    }
}

}  // namespace

Texels resizeTexels(const Texels& src, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh,
                    uint32_t channels, ResizeFilter filter) {
    if (filter == ResizeFilter::None) {
        // The zero fill leaves the uncovered right and bottom parts as zero texels. Only the
        // min(sw, dw) × min(sh, dh) overlap is copied, row by row, because the strides differ.
        Texels out(size_t{dw} * dh * channels, 0);
        const uint32_t w = std::min(sw, dw), h = std::min(sh, dh);
        for (uint32_t y = 0; y < h; ++y)
            std::copy_n(src.begin() + std::ptrdiff_t(size_t{y} * sw * channels),
                        size_t{w} * channels,
                        out.begin() + std::ptrdiff_t(size_t{y} * dw * channels));
        return out;
    }
    Texels out(size_t{dw} * dh * channels);
    const Taps tx = buildTaps(sw, dw, filter);
    const Taps ty = buildTaps(sh, dh, filter);

    switch (channels) {
        case 1:
            resizeFiltered<1>(src, sw, dw, dh, tx, ty, out);
            break;
        case 2:
            resizeFiltered<2>(src, sw, dw, dh, tx, ty, out);
            break;
        // Any channel count other than 1 or 2 takes the four-byte path.
        default:
            resizeFiltered<4>(src, sw, dw, dh, tx, ty, out);
            break;
    }
    return out;
}

}  // namespace lumivane::textures
