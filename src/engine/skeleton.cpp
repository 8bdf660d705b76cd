/*
 * Each frame moves the time on and empties the cached pose. The next request for the box or a
 * drawing works it out again from the shared data. A pose holds one transform for each part, in
 * the same order, so both loops walk the two side by side.
 */
#include "engine/skeleton.h"

#include "engine/engine.h"

#include <cmath>

namespace lumora {

Skeleton::Skeleton(float figureScale) : figureToNode_(Transform::of({}, 0, figureScale, figureScale)) {
    eachFrame([this](Seconds elapsed) {
        time_ += elapsed;
        pose_.clear();
    });
}

void Skeleton::play(std::string_view stem, std::string_view animation) {
    if (stem == stem_ && animation == animationName_)
        return;
    stem_ = stem;
    animationName_ = animation;
    data_ = engine().assets().skeleton(stem_);
    // This pointed into the data just replaced, so it is cleared before the return for a skeleton
    // that did not load.
    animation_ = nullptr;
    time_ = 0;
    pose_.clear();
    if (!data_)
        return;
    if (const auto found = data_->animations.find(animation); found != data_->animations.end())
        animation_ = &found->second;
    else
        engine().assets().reportMissing(stem_ + ".json:" + animationName_, "the skeleton has no such animation");
}

const std::vector<Transform>& Skeleton::pose() const {
    // The time runs on past the end and wraps here: 2.5 s into a 1 s loop is posed at 0.5 s.
    if (pose_.empty() && data_)
        pose_ = data_->pose(animation_, animation_ ? std::fmod(time_, animation_->duration) : 0);
    return pose_;
}

Rect Skeleton::ownBox() const {
    Rect box;
    for (std::size_t part = 0; const Transform& placed : pose())
        box = box.united(placed(data_->parts[part++].region));
    return figureToNode_(box);
}

std::optional<Appearance> Skeleton::appearance() const {
    return Appearance{"skeleton", stem_ + ".json", animationName_};
}

void Skeleton::draw(Graphics& graphics, const Transform& toScreen) const {
    const Transform figureToScreen = toScreen * figureToNode_;
    std::vector<Quad> quads;
    quads.reserve(pose().size());
    for (std::size_t part = 0; const Transform& placed : pose())
        quads.push_back(quadOf(data_->parts[part++].region, figureToScreen * placed));
    graphics.draw(*data_->picture, quads, color(), Blending::On);
}

} // namespace lumora
