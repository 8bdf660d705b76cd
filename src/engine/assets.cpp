/*
 * Loads assets through attempt, which turns an exception into a single journal entry and an empty
 * result, so callers have to reckon with null. Pictures and skeletons are kept by name, while
 * lettering and particle recipes are made anew for each call. Prefetching only gives the decoder a
 * head start; the maps are filled when the asset itself is asked for.
 */
#include "engine/assets.h"

#include "engine/regular_file.h"

#include <sstream>
#include <stdexcept>

namespace lumora {
namespace {

/// Far more than any skeleton, atlas or particle file of the game holds.
constexpr std::uintmax_t largestText = 64 << 20;

// Adds the path to the reason, which attempt then passes on to the journal.
std::istringstream opened(const std::filesystem::path& file) {
    try {
        return std::istringstream(contentsOf(file, largestText));
    } catch (const std::exception& error) {
        throw std::runtime_error("cannot open " + file.string() + ": " + error.what());
    }
}

} // namespace

Assets::Assets(std::filesystem::path directory, Graphics& graphics, Journal& journal)
    : directory_(std::move(directory)), graphics_(graphics), journal_(journal), decoder_(graphics) {}

template <class Load>
auto Assets::attempt(const std::string& name, Load load) -> decltype(load()) {
    try {
        return load();
    } catch (const std::exception& error) {
        reportMissing(name, error.what());
        // The default of whatever load returns: a null pointer or an empty optional.
        return {};
    }
}

// A full path that fails leaves a null entry, which purgePictures removes, so it is tried again
// after a purge. A relative name that fails stays in unreadable_, which a purge does not touch.
PicturePtr Assets::picture(const std::string& name) {
    if (unreadable_.contains(name))
        return nullptr;
    const auto [entry, isNew] = pictures_.try_emplace(name);
    if (isNew) {
        entry->second = attempt(name, [&] { return decoder_.decode(pathOf(name))(); });
        // The game writes files of its own elsewhere, and may yet write one whole.
        if (!entry->second && std::filesystem::path(name).is_relative())
            unreadable_.insert(name);
    }
    return entry->second;
}

void Assets::prefetchPicture(const std::string& name) {
    if (!pictures_.contains(name) && !unreadable_.contains(name))
        decoder_.prefetch(pathOf(name));
}

void Assets::prefetchSkeleton(const std::string& stem) {
    try {
        std::istringstream atlas = opened(pathOf(stem + ".atlas"));
        // The first two words are enough: an atlas that begins with "picture cafe.png" has
        // cafe.png prefetched.
        if (std::string word, name; atlas >> word >> name && word == "picture")
            prefetchPicture(name);
    } catch (const std::exception&) {
        // reported when the skeleton itself is asked for
    }
}

// Failures go under the font's name, so a font that cannot be used is reported once and not for
// each text. Empty text gives null without a report.
PicturePtr Assets::text(const std::string& text, const Font& font, float wrapWidth) {
    return text.empty() ? nullptr : attempt(font.name, [&] { return graphics_.renderText(text, font, wrapWidth); });
}

std::shared_ptr<const SkeletonData> Assets::skeleton(const std::string& stem) {
    const auto [entry, isNew] = skeletons_.try_emplace(stem);
    if (isNew) {
        // A skeleton that fails stays in the map as null and is not tried again.
        entry->second = attempt(stem + ".json", [&] {
            std::istringstream bones = opened(pathOf(stem + ".json"));
            std::istringstream regions = opened(pathOf(stem + ".atlas"));
            const Atlas atlas = Atlas::parse(regions, [this](const std::string& name) { return picture(name); });
            return std::make_shared<const SkeletonData>(SkeletonData::parse(bones, atlas));
        });
    }
    return entry->second;
}

std::optional<ParticleRecipe> Assets::particles(const std::string& name) {
    return attempt(name, [&] {
        std::istringstream text = opened(pathOf(name));
        return std::optional(ParticleRecipe::parse(text));
    });
}

void Assets::purgePictures() {
    // A count of 1 is the map's own hold. Null entries count 0 and go as well.
    std::erase_if(pictures_, [](const auto& entry) { return entry.second.use_count() <= 1; });
}

void Assets::reportMissing(const std::string& name, std::string_view reason) {
    if (reported_.insert(name).second)
        journal_.reportMissing(name, reason);
}

} // namespace lumora
