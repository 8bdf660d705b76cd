// The bones, parts and animations of a skeleton as loaded from its files (docs/formats.md). Every figure of the same
// look shares one copy.
#pragma once

#include "engine/graphics.h"

#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

struct Atlas {
    PicturePtr picture;
    float density = 1;
    std::map<std::string, Rect> regions;

    /// Throws if the text is malformed or `loadPicture` gives nothing.
    static Atlas parse(std::istream& text, const std::function<PicturePtr(const std::string&)>& loadPicture);
};

struct SkeletonData {
    struct BonePose {
        float x = 0;
        float y = 0;
        float angle = 0;
        float scaleX = 1;
        float scaleY = 1;
    };

    struct Bone {
        std::optional<std::size_t> parent; ///< always an earlier bone
        BonePose rest;
    };

    struct Part {
        std::size_t bone;
        Rect region;
        Transform pixelsToBone;
    };

    struct Key {
        float time;
        float value;
    };

    struct Track {
        std::size_t bone;
        float BonePose::*property;
        bool linear;
        std::vector<Key> keys; ///< never empty

        float valueAt(float time) const;
    };

    struct Animation {
        Seconds duration;
        std::vector<Track> tracks;
    };

    PicturePtr picture;
    std::vector<Bone> bones;
    std::vector<Part> parts;
    std::map<std::string, Animation, std::less<>> animations;

    /// Throws if the text is malformed or names something that is not there.
    static SkeletonData parse(std::istream& text, const Atlas& atlas);

    /// For each part, what maps its pixels to the skeleton's space. Without an animation this is the rest pose.
    std::vector<Transform> pose(const Animation* animation, Seconds time) const;
};

} // namespace lumora
