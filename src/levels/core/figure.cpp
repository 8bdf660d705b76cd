/*
 * Poses a person and turns a list of moves into one action, while a callback on each frame picks
 * the drawing order from the current y. The poses go through strike(), which sets animation and
 * scale together, so a mirrored pose does not leave the next one flipped.
 */
#include "levels/core/figure.h"

namespace lumora {

Figure::Figure(Views views, float figureScale, Depth depth)
    : Skeleton(figureScale), views_(std::move(views)), depth_(depth) {
    eachFrame([this](Seconds) { CharcterPositionChange(); });
}

void Figure::strike(std::string_view stem, std::string_view animation, bool isMirrored, float scale) {
    play(stem, animation);
    setScale(isMirrored ? -scale : scale, scale);
}

void Figure::stand(bool isMirrored, float scale) {
    strike(views_.front, "Front_normal_ani", isMirrored, scale);
}

void Figure::stride(Facing facing) {
    if (facing == Facing::Front)
        strike(views_.front, "Front_walk_ani", false);
    else if (facing == Facing::Back)
        strike(views_.back, "Back_walk_ani", false);
    else
        strike(views_.side, "Side_walk_ani", facing == Facing::Mirrored);
}

void Figure::reach(Facing facing) {
    if (facing == Facing::Front)
        strike(views_.front, "Front_hand_ani", false);
    else if (facing == Facing::Back)
        stride(facing); // from behind, the hands cannot be seen anyway
    else
        strike(views_.side, "Side_hand_ani", facing == Facing::Mirrored);
}

Action Figure::walk(std::span<const Move> moves) {
    std::vector<Action> steps;
    for (const Move& move : moves) {
        // Turning is a step of its own, so it happens as the leg begins and not while the list is
        // built. The facing is copied because the moves may be gone by then: Level::walkTo()
        // passes a local vector.
        steps.push_back(call([this, facing = move.facing] { stride(facing); }));
        steps.push_back(moveTo(move.duration, move.to));
    }
    return sequence(std::move(steps));
}

} // namespace lumora
