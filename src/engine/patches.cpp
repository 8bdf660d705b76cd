#include "engine/patches.h"

#include <algorithm>

namespace lumora {
namespace {

/// Finer tiles skip more pixels but cost more quads.
constexpr int tileSide = 32;

enum class Cover { Clear, Translucent, Solid };

/// Looks one pixel beyond the tile, because a stretched picture mixes neighbouring pixels.
Cover coverOf(const PixelView& view, int left, int top) {
    std::uint32_t inAny = 0;
    std::uint32_t inAll = ~0u;
    const int right = std::min(left + tileSide + 1, view.width);
    for (int y = std::max(top - 1, 0); y < std::min(top + tileSide + 1, view.height); ++y) {
        const std::uint32_t* row = view.pixels + static_cast<std::ptrdiff_t>(y) * view.pixelsPerRow;
        for (int x = std::max(left - 1, 0); x < right; ++x) {
            inAny |= row[x];
            inAll &= row[x];
        }
    }
    return inAny >> 24 == 0 ? Cover::Clear : inAll >> 24 == 255 ? Cover::Solid : Cover::Translucent;
}

/// Adds a run of tiles, as part of the patch above it if that has the same sides.
void addRun(std::vector<Rect>& patches, const Rect& run) {
    const auto above = std::ranges::find_if(patches, [&](const Rect& patch) {
        return patch.bottom == run.top && patch.left == run.left && patch.right == run.right;
    });
    if (above != patches.end())
        above->bottom = run.bottom;
    else
        patches.push_back(run);
}

} // namespace

void measure(Picture& picture, const PixelView& view) {
    picture.size = {static_cast<float>(view.width), static_cast<float>(view.height)};
    for (int top = 0; top < view.height; top += tileSide) {
        std::vector<Cover> row;
        for (int left = 0; left < view.width; left += tileSide)
            row.push_back(coverOf(view, left, top));

        for (auto first = row.begin(); first != row.end();) {
            const auto last = std::find_if(first, row.end(), [&](Cover cover) { return cover != *first; });
            const auto edge = [&](auto tile) { return std::min<float>((tile - row.begin()) * tileSide, view.width); };
            const float upper = picture.size.height - static_cast<float>(top);
            if (*first != Cover::Clear)
                addRun(*first == Cover::Solid ? picture.solidPatches : picture.translucentPatches,
                       {edge(first), std::max(upper - tileSide, 0.0f), edge(last), upper});
            first = last;
        }
    }
}

} // namespace lumora
