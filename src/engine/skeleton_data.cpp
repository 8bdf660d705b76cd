/*
 * Turns the text of a skeleton and its atlas into tables, and works out from them where each part
 * stands at a given time. The atlas is parsed first, since parts take their regions and scale from
 * it. Names of bones, regions and properties are resolved while loading, so a wrong one throws
 * there. Posing samples the tracks, chains the bones from parent to child, then places the parts.
 */
#include "engine/skeleton_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace lumora {
namespace {

using nlohmann::json;
using BonePose = SkeletonData::BonePose;
using BoneNumbers = std::map<std::string, std::size_t>;

void require(bool condition, const std::string& complaint) {
    if (!condition)
        throw std::runtime_error(complaint);
}

// Looks up the name that `object` holds under `key`. A missing key throws from at(), an unknown
// name from require(). The result refers into `table`.
template <class Value>
const Value& named(const std::map<std::string, Value>& table, const json& object, const std::string& key) {
    const auto name = object.at(key).get<std::string>();
    const auto found = table.find(name);
    require(found != table.end(), "unknown " + key + " " + name);
    return found->second;
}

// `earlier` holds only the bones parsed so far, so a parent listed later is refused as unknown.
// SkeletonData::pose() relies on this order to place the bones in one pass.
SkeletonData::Bone parseBone(const json& bone, const BoneNumbers& earlier) {
    return {.parent = bone.contains("parent") ? std::optional(named(earlier, bone, "parent")) : std::nullopt,
            .rest = {bone.value("x", 0.0f), bone.value("y", 0.0f), bone.value("angle", 0.0f),
                     bone.value("scaleX", 1.0f), bone.value("scaleY", 1.0f)}};
}

SkeletonData::Part parsePart(const json& part, const BoneNumbers& bones, const Atlas& atlas) {
    const Rect region = named(atlas.regions, part, "region");
    const Point centre{part.value("x", 0.0f), part.value("y", 0.0f)};
    const float scale = 1 / atlas.density;
    // Brings the region's centre to the part's point in bone space. With density 2, a region
    // centred on (30, 10) and a part at (5, 0), the offset is (-10, -5), so pixel (30, 10) lands
    // on (5, 0).
    return {named(bones, part, "bone"), region, Transform::of(centre - region.centre() * scale, 0, scale, scale)};
}

SkeletonData::Track parseTrack(const json& track, const BoneNumbers& bones) {
    static const std::map<std::string, float BonePose::*> properties{{"x", &BonePose::x},
                                                                     {"y", &BonePose::y},
                                                                     {"angle", &BonePose::angle},
                                                                     {"scaleX", &BonePose::scaleX},
                                                                     {"scaleY", &BonePose::scaleY}};
    std::vector<SkeletonData::Key> keys;
    for (const json& key : track.at("keys"))
        keys.push_back({key.at(0).get<float>(), key.at(1).get<float>()});
    // Keys may share a time, which makes a sudden step: at that time valueAt() goes by the last of
    // them.
    require(!keys.empty() && std::ranges::is_sorted(keys, {}, &SkeletonData::Key::time),
            "a track needs keys in rising time");
    return {named(bones, track, "bone"), named(properties, track, "property"), track.value("linear", false),
            std::move(keys)};
}

SkeletonData::Animation parseAnimation(const json& animation, const BoneNumbers& bones) {
    SkeletonData::Animation parsed{.duration = animation.at("duration").get<Seconds>()};
    // Skeleton::pose() takes the time modulo this, which for 0 would give no number.
    require(parsed.duration > 0, "an animation needs a duration");
    for (const json& track : animation.at("tracks"))
        parsed.tracks.push_back(parseTrack(track, bones));
    return parsed;
}

} // namespace

Atlas Atlas::parse(std::istream& text, const std::function<PicturePtr(const std::string&)>& loadPicture) {
    Atlas atlas;
    for (std::string word, name; text >> word;) {
        if (word == "picture" && text >> name) {
            atlas.picture = loadPicture(name);
        } else if (word == "density") {
            require(text >> atlas.density && atlas.density > 0, "its atlas has a bad density");
        } else {
            float left = 0, top = 0, width = 0, height = 0;
            require(word == "region" && text >> name >> left >> top >> width >> height, "its atlas has a bad line");
            // The picture has to come before its regions, whose tops are counted down from its
            // upper edge: in a picture 100 high, top 20 and height 40 give a rectangle from 40 up
            // to 80.
            require(atlas.picture != nullptr, "its atlas has no picture");
            const float upper = atlas.picture->size.height - top;
            atlas.regions[name] = {left, upper - height, left + width, upper};
        }
    }
    return atlas;
}

SkeletonData SkeletonData::parse(std::istream& text, const Atlas& atlas) {
    const json document = json::parse(text);
    SkeletonData data{.picture = atlas.picture};
    BoneNumbers numbers;
    for (const json& bone : document.at("bones")) {
        data.bones.push_back(parseBone(bone, numbers));
        numbers[bone.at("name").get<std::string>()] = data.bones.size() - 1;
    }
    for (const json& part : document.at("parts"))
        data.parts.push_back(parsePart(part, numbers, atlas));
    for (const auto& [name, animation] : document.at("animations").items())
        data.animations.emplace(name, parseAnimation(animation, numbers));
    return data;
}

float SkeletonData::Track::valueAt(float time) const {
    const auto next = std::ranges::upper_bound(keys, time, {}, &Key::time);
    if (next == keys.begin())
        return next->value;
    const Key& last = *std::prev(next);
    if (next == keys.end())
        return last.value;
    // The next key is strictly later than `time` and the last one is not, so the divisor is above
    // zero even where keys share a time.
    const float t = (time - last.time) / (next->time - last.time);
    // Unless the track is linear, the change eases in and out: a `t` of 0.25 becomes 0.15625,
    // while 0.5 stays 0.5.
    return blend(last.value, next->value, linear ? t : t * t * (3 - 2 * t));
}

std::vector<Transform> SkeletonData::pose(const Animation* animation, Seconds time) const {
    // A property without a track keeps an offset of 0 or a scale of 1, which leaves the rest pose
    // as it is.
    std::vector<BonePose> changes(bones.size());
    if (animation) {
        for (const Track& track : animation->tracks)
            changes[track.bone].*track.property = track.valueAt(static_cast<float>(time));
    }

    std::vector<Transform> boneToSkeleton;
    boneToSkeleton.reserve(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const auto& [parent, rest] = bones[i];
        const BonePose& change = changes[i];
        // Changes add to the rest position and angle but multiply the scales: a rest scale of 2
        // with a change of 0.5 gives 1.
        const Transform toParent = Transform::of({rest.x + change.x, rest.y + change.y}, rest.angle + change.angle,
                                                 rest.scaleX * change.scaleX, rest.scaleY * change.scaleY);
        boneToSkeleton.push_back(parent ? boneToSkeleton[*parent] * toParent : toParent);
    }

    std::vector<Transform> placed;
    placed.reserve(parts.size());
    for (const Part& part : parts)
        placed.push_back(boneToSkeleton[part.bone] * part.pixelsToBone);
    return placed;
}

} // namespace lumora
