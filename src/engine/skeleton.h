// A node that shows an animated figure of bones. Its position is the skeleton's origin.
#pragma once

#include "engine/node.h"
#include "engine/skeleton_data.h"

#include <memory>
#include <string>

namespace lumora {

class Skeleton : public Node {
public:
    /// `figureScale` applies on top of the node's own scale.
    explicit Skeleton(float figureScale);

    /// Loops an animation of the skeleton in `stem`.json and `stem`.atlas from its start, unless it is already playing.
    void play(std::string_view stem, std::string_view animation);

    Rect ownBox() const override;
    std::optional<Appearance> appearance() const override;

private:
    void draw(Graphics& graphics, const Transform& toScreen) const override;

    /// Worked out only when the figure is drawn or its box is asked for.
    const std::vector<Transform>& pose() const;

    Transform figureToNode_;
    std::string stem_;
    std::string animationName_;
    std::shared_ptr<const SkeletonData> data_;
    const SkeletonData::Animation* animation_ = nullptr;
    Seconds time_ = 0;
    mutable std::vector<Transform> pose_; ///< empty when out of date
};

} // namespace lumora
