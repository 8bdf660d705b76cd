// A person on the floor, who turns to face each leg of a walk and passes behind or before the furniture on the way.
#pragma once

#include "engine/skeleton.h"
#include "levels/core/route.h"

#include <optional>
#include <string>

namespace lumora {

/// The skeletons of one person. The side view faces right.
struct Views {
    std::string front;
    std::string back;
    std::string side;
};

/// A figure's drawing order, which may be another while its y lies in a band (both ends included).
struct Depth {
    struct Band {
        float from;
        float to;
        int order;
    };

    int order = 0;
    std::optional<Band> band;

    int at(float y) const { return band && y >= band->from && y <= band->to ? band->order : order; }
};

class Figure final : public Skeleton {
public:
    /// It shows nothing until it is given a pose.
    Figure(Views views, float figureScale, Depth depth);

    void strike(std::string_view stem, std::string_view animation, bool isMirrored, float scale = 1);
    void stand(bool isMirrored, float scale = 1);
    void reach(Facing facing);

    /// The action that walks the moves, for this figure to run.
    Action walk(std::span<const Move> moves);

    void setDepth(const Depth& depth) { depth_ = depth; }

private:
    void stride(Facing facing);
    void CharcterPositionChange() { setOrder(depth_.at(position().y)); }

    Views views_;
    Depth depth_;
};

} // namespace lumora
