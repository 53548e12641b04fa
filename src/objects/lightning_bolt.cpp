// The lightning bolt: making its chains of nodes, and writing them as quads.

#include <algorithm>
#include <cmath>
#include <string>

#include "document/ds_string.h"
#include "objects/lightning.h"
#include "objects/particles_obj.h"
#include "params/scene_random.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

namespace {

// The corner cut keeps this much of each segment.
constexpr float kCornerCut = 0.67f;

// An entry of the branch schedule: the node its branch grows from (-1 until
// assigned) and the branches that branch will carry.
struct BranchEntry {
    // Stays -1 until BuildChain gives the entry a random node of the chain it grows from.
    std::int32_t node = -1;
    // Build fills these with copies of second-level entries; each child is itself the schedule for
    // the branch grown from this entry's node.
    std::vector<BranchEntry> children;
};

// -1 or +1 from one draw (odd is negative).
float RandomSign() {
    return SceneRand() % 2 != 0 ? -1.0f : 1.0f;
}

// Returns value unchanged when it is within most; otherwise it posts a Diagnose line such as:
// lightning "bolt" asks for 20 subdivisions; it gets 12, and returns most.
std::uint32_t Capped(std::uint32_t value, std::uint32_t most, const char* what,
                     const ds_string& name) {
    if (value <= most) {
        return value;
    }
    std::string line = "lightning \"";
    line.append(ToUtf8(name)).append("\" asks for ").append(std::to_string(value));
    line.append(" ").append(what).append("; it gets ").append(std::to_string(most));
    Diagnose(line);
    return most;
}

// The nodes of a chain after g midpoint passes and the corner cut.
std::uint32_t ChainNodes(std::int32_t g) {
    // 2 << g is 2^(g+1). g passes turn 2 positions into 2^g + 1, and the corner cut turns those
    // 2^g segments into twice as many nodes, so g = 3 gives 16. A branch of a g = 0 chain has g =
    // -1, and the guard counts that as no pass instead of shifting by a negative count.
    return g > 0 ? 2u << g : 2u;
}

// Core quads of a chain: its segments and two caps.
std::uint32_t ChainQuads(std::int32_t g) {
    // A chain of N nodes has N - 1 segments plus two caps, so g = 3 gives 15 + 2 = 17.
    return ChainNodes(g) + 1;
}

class BoltBuilder {
  public:
    explicit BoltBuilder(const DS_LightningGN& bolt) : bolt_(bolt) {}

    // Caps the document's counts, builds the branch schedule, then grows the main chain from
    // stringStart to stringEnd at width factor 1 and strike 1. The schedule's random draws come
    // before any chain's draws, so the same seed and parameters give the same bolt.
    void Build(std::vector<LightningNode>& tree) {
        const std::uint32_t b1 = Capped(bolt_.branches1.value, kMaxBranches, "first-level branches",
                                        bolt_.name);
        const std::uint32_t b2 = Capped(bolt_.branches2.value, kMaxBranches,
                                        "second-level branches", bolt_.name);
        const std::uint32_t b3 = Capped(bolt_.branches3.value, kMaxBranches,
                                        "third-level branches", bolt_.name);
        const auto g = static_cast<std::int32_t>(
            Capped(bolt_.subdivisions.value, kMaxSubdivisions, "subdivisions", bolt_.name));
        // Third-level branches are dealt at random among the b2 second-level entries, and several
        // may land on one. Each second-level entry is then copied into a random first-level entry.
        // With no first-level branches nothing is drawn and the lower levels vanish; with no
        // second-level ones b3 is ignored.
        std::vector<BranchEntry> level1;
        if (b1 != 0) {
            std::vector<BranchEntry> level2(b2);
            if (b2 != 0) {
                for (std::uint32_t i = 0; i < b3; ++i) {
                    level2[static_cast<std::uint32_t>(SceneRand()) % b2].children.emplace_back();
                }
            }
            level1.resize(b1);
            for (const BranchEntry& entry : level2) {
                level1[static_cast<std::uint32_t>(SceneRand()) % b1].children.push_back(entry);
            }
        }
        // The main chain's quads are counted first, so the budget check in BuildChain only spends
        // what remains on branches.
        quads_ = ChainQuads(g);
        BuildChain(bolt_.stringStart.value, bolt_.stringEnd.value, tree, g, 1, level1, 1);
    }

  private:
    // Grows one chain: g midpoint passes and the corner cut, then widths and strike values from
    // its end back to its start, recursing into each scheduled branch. h is the width factor at
    // the root and l the strike of the first node. positions_ is shared by every call; this works
    // because the corner cut has copied it into chain before any recursion overwrites it.
    void BuildChain(Vector3 start, Vector3 end, std::vector<LightningNode>& chain, std::int32_t g,
                    float h, std::vector<BranchEntry>& schedule, float l) {
        positions_.assign({start, end});
        for (std::int32_t pass = 0; pass < g; ++pass) {
            Displace();
        }
        CutCorners(chain);
        const auto n = static_cast<std::uint32_t>(chain.size());
        // Several entries may draw the same node.
        for (BranchEntry& entry : schedule) {
            entry.node = static_cast<std::int32_t>(static_cast<std::uint32_t>(SceneRand()) % n);
        }
        // The first schedule entry on each node.
        std::vector<std::int32_t> entryAt(n, -1);
        for (std::size_t i = 0; i < schedule.size(); ++i) {
            std::int32_t& slot = entryAt[static_cast<std::uint32_t>(schedule[i].node)];
            // Only the first entry on a node grows a branch; later entries on that node, and their
            // children, are not built.
            if (slot < 0) {
                slot = static_cast<std::int32_t>(i);
            }
        }

        // perp is a unit vector across the chain's overall direction, used to swing branches
        // sideways.
        const Vector3 dir = normalize(start - end);
        const Vector3 perp{dir.y, -dir.x, 0};
        const float taper = bolt_.taper.result;
        const float angle = bolt_.branchAngle.result;
        // Widths run from taper·h at the end node towards h at the start, each node adding (1 -
        // taper)·h/n, capped at 1. For example, taper 0.2, h 1 and n 4 give 0.2, 0.4, 0.6, 0.8
        // from end to start.
        float a = taper * h;
        // Walking from the end means branches near a chain's end are built, and take the quad
        // budget, before those near its start.
        for (std::uint32_t w = n; w-- > 0;) {
            LightningNode& node = chain[w];
            node.width = a;
            // Strike runs from l at the first node to 0 at the last, so a branch starts at its
            // root's strike and the growing front reaches them together. n is at least 2, so n - 1
            // is never zero.
            node.strike = l * static_cast<float>(n - 1 - w) / static_cast<float>(n - 1);
            if (entryAt[w] >= 0) {
                BranchEntry& entry = schedule[static_cast<std::size_t>(entryAt[w])];
                const Vector3 rem = end - node.position;
                const float m = length(rem);
                const float s = RandomSign();
                // b adds rem scaled by cos(angle) to a sideways part, rem's length times
                // sin(angle), on the side s picks; angle 0 points the branch at the chain's end.
                const Vector3 b = rem * std::cos(angle) + perp * (s * m * std::sin(angle));
                const float f = 0.5f + 0.5f * SceneRandUnit();
                const Vector3 branchEnd = node.position + b * (bolt_.branchLength.result * f);
                // A branch has one midpoint pass fewer than the chain it grows from.
                const std::uint32_t more = ChainQuads(g - 1);
                // Past the budget the branch is left out, and one Diagnose line per Build says so;
                // the sign and f draws above are made either way.
                if (quads_ + more <= kMaxBoltQuads) {
                    quads_ += more;
                    BuildChain(node.position, branchEnd, node.branch, g - 1, node.width,
                               entry.children, node.strike);
                } else if (!dropped_) {
                    dropped_ = true;
                    std::string line = "lightning \"";
                    line.append(ToUtf8(bolt_.name)).append("\" has more than ");
                    line.append(std::to_string(kMaxBoltQuads)).append(" quads; branches are left out");
                    Diagnose(line);
                }
            }
            a = std::min(a + (1 - taper) * h / static_cast<float>(n), 1.0f);
        }
    }

    // One midpoint pass over positions_.
    void Displace() {
        // Each pass turns m + 1 positions into 2m + 1, and the two buffers are swapped so both are
        // reused from pass to pass.
        scratch_.clear();
        scratch_.push_back(positions_.front());
        const float jagged = bolt_.jaggedness.result;
        for (std::size_t i = 0; i + 1 < positions_.size(); ++i) {
            const Vector3 p = positions_[i];
            const Vector3 q = positions_[i + 1];
            const Vector3 d = q - p;
            // This normal is not normalized and is as long as the segment, so the midpoint moves
            // SceneRandUnit() · jaggedness segment lengths to the side s picks.
            const Vector3 normal{d.y, -d.x, 0};
            const float offset = SceneRandUnit() * jagged;
            const float s = RandomSign();
            scratch_.push_back((p + q) * 0.5f + normal * (s * offset));
            scratch_.push_back(q);
        }
        positions_.swap(scratch_);
    }

    // Each inner corner cut in two; the end pulled back towards its
    // predecessor. k + 1 positions become 2k nodes.
    void CutCorners(std::vector<LightningNode>& chain) const {
        // Each inner position P gives two nodes, each 0.67 of the way to P from a neighbour. The
        // first node stays at the start, but the last lies 0.67 along the final segment, so a
        // chain falls short of its end point. P0, P1, P2 give P0, P0 + 0.67(P1 - P0), P2 + 0.67(P1
        // - P2), P1 + 0.67(P2 - P1).
        const std::size_t k = positions_.size() - 1;
        chain.clear();
        chain.reserve(2 * k);
        chain.emplace_back().position = positions_[0];
        for (std::size_t i = 1; i <= k; ++i) {
            const Vector3 before = positions_[i - 1];
            const Vector3 at = positions_[i];
            chain.emplace_back().position = before + (at - before) * kCornerCut;
            if (i < k) {
                const Vector3 after = positions_[i + 1];
                chain.emplace_back().position = after + (at - after) * kCornerCut;
            }
        }
    }

    const DS_LightningGN& bolt_;
    std::vector<Vector3> positions_;
    std::vector<Vector3> scratch_;
    // Quads counted so far against kMaxBoltQuads: the core segments and caps of every chain built.
    std::uint32_t quads_ = 0;
    // Set once a branch is left out, so the notice is given once per Build.
    bool dropped_ = false;
};

// ---- Quads -------------------------------------------------------------

// A fraction as a colour byte: 0 at or below 0 (and for NaN), 255 at or
// above 1, else fraction * 255 + 0.5 truncated.
std::uint32_t ColourByte(float fraction) {
    if (!(fraction > 0)) {
        return 0;
    }
    if (fraction >= 1) {
        return 255;
    }
    return static_cast<std::uint32_t>(fraction * 255 + 0.5f);
}

std::uint32_t VertexColour(std::uint32_t bgr, std::uint8_t opacity, float alpha) {
    return ColourByte(alpha * static_cast<float>(opacity) / 255) << 24 |
           ColourByte(static_cast<float>(ColorRed(bgr)) / 255) << 16 |
           ColourByte(static_cast<float>(ColorGreen(bgr)) / 255) << 8 |
           ColourByte(static_cast<float>(ColorBlue(bgr)) / 255);
}

// Writes quads into a locked mesh; writes nothing when it could not be locked.
class QuadWriter {
  public:
    // Locks only when the buffer exists, quads is nonzero and the mesh holds that many quads;
    // otherwise vertices_ stays null and Next always returns null.
    QuadWriter(GeneratorMesh& mesh, std::uint32_t quads) : mesh_(mesh) {
        if (mesh.mesh.vertices && quads != 0 && mesh.capacity() >= quads) {
            vertices_ = static_cast<PCT*>(mesh.mesh.vertices.lock(
                0, 4 * quads * static_cast<std::uint32_t>(sizeof(PCT)), gfx::lockFlags::Discard));
            end_ = vertices_ == nullptr ? nullptr : vertices_ + 4 * quads;
        }
    }
    // Unlocks only what was locked; copying is deleted so this happens once per lock.
    ~QuadWriter() {
        if (vertices_ != nullptr) {
            mesh_.mesh.vertices.unlock();
        }
    }
    QuadWriter(const QuadWriter&) = delete;
    QuadWriter& operator=(const QuadWriter&) = delete;

    // The next quad's four vertices; null when there is nowhere to write.
    PCT* Next() {
        // next_ counts vertices, four per quad, so at most the quads given to the constructor are
        // handed out.
        if (vertices_ == nullptr || next_ >= end_ - vertices_) {
            return nullptr;
        }
        PCT* quad = vertices_ + next_;
        next_ += 4;
        return quad;
    }

  private:
    GeneratorMesh& mesh_;
    PCT* vertices_ = nullptr;
    PCT* end_ = nullptr;
    std::ptrdiff_t next_ = 0;
};

void Put(PCT& vertex, Vector3 position, std::uint32_t colour, float u, float v) {
    vertex = PCT{position.x, position.y, position.z, colour, u, v};
}

// The four corners of a segment quad from p to q, tp thick at p and tq at q.
void SegmentCorners(Vector3 p, Vector3 q, float tp, float tq, Vector3 (&out)[4]) {
    const Vector3 d = q - p;
    const float len = length(d);
    // A zero-length segment gets a zero normal, so the quad collapses onto its two end points
    // instead of dividing by zero.
    const Vector3 nrm = len > 0 ? Vector3{-d.y, d.x, 0} * (1 / len) : Vector3{};
    // nrm is the unit left normal: corners 0 and 1 straddle p, and 2 and 3 straddle q.
    out[0] = p + nrm * (tp / 2);
    out[1] = p - nrm * (tp / 2);
    out[2] = q + nrm * (tq / 2);
    out[3] = q - nrm * (tq / 2);
}

class BoltWriter {
  public:
    // Mesh 0 takes the core's segments and caps, mesh 1 the glow's segments and mesh 2 the glow's
    // end squares, sized to the totals BuildGeometry counted.
    BoltWriter(const DS_LightningGN& bolt, DS_ParticlesObj& object, std::uint32_t segments,
               std::uint32_t caps)
        : bolt_(bolt),
          core_(object.meshes[0], segments + caps),
          glow_(object.meshes[1], segments),
          glowCaps_(object.meshes[2], caps) {
        // aspect_ is the first image's height over its width, or 1 without one, and sets how fast
        // u runs along the bolt.
        const auto& images = bolt.textures;
        if (!images.empty() && images[0].width != 0) {
            aspect_ = static_cast<float>(images[0].height) / static_cast<float>(images[0].width);
        }
    }

    // Writes one chain and then its branches, depth first in node order: a core and a glow quad
    // per segment, two core caps and two glow squares. A chain of fewer than two nodes writes
    // nothing.
    void Chain(const std::vector<LightningNode>& chain) {
        if (chain.size() < 2) {
            return;
        }
        const std::size_t k = chain.size() - 1;
        const auto coreWidth = static_cast<float>(bolt_.coreWidth.value);
        const auto glowWidth = static_cast<float>(bolt_.glowWidth.value);
        const std::uint32_t colourA = bolt_.colorA.value;
        const std::uint32_t colourB = bolt_.colorB.value;
        const std::uint8_t opacityA = bolt_.transparencyA.result;
        const std::uint8_t opacityB = bolt_.transparencyB.result;

        Square(chain[0].position, glowWidth * chain[0].width,
               VertexColour(colourB, opacityB, bolt_.Alpha(chain[0].strike)));
        Square(chain[k].position, glowWidth * chain[k].width,
               VertexColour(colourB, opacityB, bolt_.Alpha(chain[k].strike)));

        float u = 0;
        PCT* previousCore = nullptr;
        PCT* previousGlow = nullptr;
        for (std::size_t i = 0; i < k; ++i) {
            const LightningNode& a = chain[i];
            const LightningNode& b = chain[i + 1];
            // A segment takes its first node's alpha throughout, so the growing front lights a
            // whole segment at a time.
            const float alpha = bolt_.Alpha(a.strike);
            // u grows by len · b.width / coreWidth · aspect_: a segment 10 long at width factor
            // 0.5, core width 4 and aspect 1 adds 1.25.
            const float len = length(b.position - a.position);
            // With no core width the texture stays at its start.
            const float next = coreWidth > 0 ? u + len / coreWidth * b.width * aspect_ : u;
            PCT* core = Segment(core_, a.position, b.position, coreWidth * a.width,
                                coreWidth * b.width, VertexColour(colourA, opacityA, alpha), u, next);
            PCT* glow = Segment(glow_, a.position, b.position, glowWidth * a.width,
                                glowWidth * b.width, VertexColour(colourB, opacityB, alpha), u, next);
            // Joining makes consecutive quads share their edges at each node; if a quad is missing
            // because its writer is full or not locked, its neighbour is left as it is.
            Join(previousCore, core);
            Join(previousGlow, glow);
            previousCore = core;
            previousGlow = glow;
            u = next;
        }

        // The caps: the start's half a core width back, the end's 0.7 on,
        // fading out to their outer edges.
        const float t0 = coreWidth * chain[0].width;
        const Vector3 back = normalize(chain[0].position - chain[1].position) * (0.5f * t0);
        if (PCT* cap = core_.Next()) {
            Vector3 c[4];
            SegmentCorners(chain[0].position, chain[0].position + back, t0, t0, c);
            const std::uint32_t lit = VertexColour(colourA, opacityA, bolt_.Alpha(chain[0].strike));
            const std::uint32_t clear = VertexColour(colourA, opacityA, 0);
            Put(cap[0], c[0], lit, 0, 0);
            Put(cap[1], c[1], lit, 0, 1);
            Put(cap[2], c[2], clear, 0.5f * aspect_, 0);
            Put(cap[3], c[3], clear, 0.5f * aspect_, 1);
        }
        const float tk = coreWidth * chain[k].width;
        const Vector3 on = normalize(chain[k].position - chain[k - 1].position) * (0.7f * tk);
        if (PCT* cap = core_.Next()) {
            Vector3 c[4];
            SegmentCorners(chain[k].position, chain[k].position + on, tk, 0.7f * tk, c);
            // The end cap takes chain[k - 1]'s strike, the alpha the last segment is drawn with,
            // so the two match.
            const std::uint32_t lit =
                VertexColour(colourA, opacityA, bolt_.Alpha(chain[k - 1].strike));
            const std::uint32_t clear = VertexColour(colourA, opacityA, 0);
            // The end cap continues u from the last segment, so the texture runs on into it.
            Put(cap[0], c[0], lit, u, 1);
            Put(cap[1], c[1], lit, u, 0);
            Put(cap[2], c[2], clear, u + 0.7f * aspect_, 1);
            Put(cap[3], c[3], clear, u + 0.7f * aspect_, 0);
        }

        // Branches come after their parent's own quads in every mesh.
        for (const LightningNode& node : chain) {
            Chain(node.branch);
        }
    }

  private:
    // Glow ends are axis-aligned squares, not turned to the chain, each spanning the whole
    // texture.
    void Square(Vector3 centre, float side, std::uint32_t colour) {
        PCT* quad = glowCaps_.Next();
        if (quad == nullptr) {
            return;
        }
        const float h = side / 2;
        Put(quad[0], centre + Vector3{-h, h, 0}, colour, 0, 1);
        Put(quad[1], centre + Vector3{-h, -h, 0}, colour, 0, 0);
        Put(quad[2], centre + Vector3{h, h, 0}, colour, 1, 1);
        Put(quad[3], centre + Vector3{h, -h, 0}, colour, 1, 0);
    }

    // Returns the quad so that Join can move its edges later; returns null when the writer is
    // full.
    static PCT* Segment(QuadWriter& writer, Vector3 p, Vector3 q, float tp, float tq,
                        std::uint32_t colour, float u, float next) {
        PCT* quad = writer.Next();
        if (quad == nullptr) {
            return nullptr;
        }
        Vector3 c[4];
        SegmentCorners(p, q, tp, tq, c);
        Put(quad[0], c[0], colour, u, 1);
        Put(quad[1], c[1], colour, u, 0);
        Put(quad[2], c[2], colour, next, 1);
        Put(quad[3], c[3], colour, next, 0);
        return quad;
    }

    // Where two segments meet, the first's end edge and the second's start
    // edge both become their midpoints.
    static void Join(PCT* first, PCT* second) {
        if (first == nullptr || second == nullptr) {
            return;
        }
        // i = 0 pairs the first quad's vertex 2 with the second's vertex 0 (the +normal side), and
        // i = 1 pairs vertex 3 with vertex 1.
        for (int i = 0; i < 2; ++i) {
            PCT& end = first[2 + i];
            PCT& start = second[i];
            const float x = (end.x + start.x) / 2;
            const float y = (end.y + start.y) / 2;
            const float z = (end.z + start.z) / 2;
            end.x = start.x = x;
            end.y = start.y = y;
            end.z = start.z = z;
        }
    }

    const DS_LightningGN& bolt_;
    float aspect_ = 1;
    QuadWriter core_;
    QuadWriter glow_;
    QuadWriter glowCaps_;
};

// Totals what BoltWriter writes: size - 1 segments and two caps for each non-empty chain,
// recursing through every node's branch.
void CountChains(const std::vector<LightningNode>& chain, std::uint32_t& segments,
                 std::uint32_t& caps) {
    if (chain.empty()) {
        return;
    }
    segments += static_cast<std::uint32_t>(chain.size() - 1);
    caps += 2;
    for (const LightningNode& node : chain) {
        CountChains(node.branch, segments, caps);
    }
}

}  // namespace

void DS_LightningGN::GenerateBolt() {
    // With randomEachStrike 0 the scene's generator is reseeded from seed, so each call repeats
    // the same draws and the same bolt; otherwise the draws go on from wherever the sequence
    // stands.
    if (randomEachStrike.value == 0) {
        SceneSrand(seed.value);
    }
    tree.clear();
    BoltBuilder(*this).Build(tree);
}

void DS_LightningGN::BuildGeometry(DS_ParticlesObj& target) const {
    // Without three meshes and three counts nothing is sized or written.
    if (target.meshes.size() < 3 || target.quadCounts.size() < 3) {
        return;
    }
    std::uint32_t segments = 0;
    std::uint32_t caps = 0;
    CountChains(tree, segments, caps);
    // Per mesh: core segments plus caps, glow segments, and glow end squares (two per chain).
    const std::uint32_t counts[3] = {segments + caps, segments, caps};
    for (std::size_t k = 0; k < 3; ++k) {
        // A mesh that cannot be made (or has no image to draw with) is skipped.
        const bool ready = target.meshes[k].Resize(counts[k]);
        target.quadCounts[k] = ready ? counts[k] : 0;
    }
    // The writers' locks are released when this temporary is destroyed at the end of the
    // statement.
    BoltWriter(*this, target, segments, caps).Chain(tree);
}

}  // namespace lumivane
