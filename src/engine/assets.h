// Loads pictures, skeletons, particle files and lettering by name, and remembers them. What cannot be loaded is
// reported once and comes back empty; a picture of the assets folder that cannot be read is not tried again.
#pragma once

#include "engine/decoder.h"
#include "engine/graphics.h"
#include "engine/journal.h"
#include "engine/particles.h"
#include "engine/skeleton_data.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace lumora {

class Assets {
public:
    Assets(std::filesystem::path directory, Graphics& graphics, Journal& journal);

    /// A name is a file of the assets folder, or a full path.
    std::filesystem::path pathOf(const std::string& name) const { return directory_ / name; }

    PicturePtr picture(const std::string& name);
    PicturePtr text(const std::string& text, const Font& font, float wrapWidth);
    std::shared_ptr<const SkeletonData> skeleton(const std::string& stem);
    std::optional<ParticleRecipe> particles(const std::string& name);

    /// Begins to read a picture that will soon be needed, on another thread, so that asking for it costs little.
    void prefetchPicture(const std::string& name);

    /// The same for a skeleton's picture.
    void prefetchSkeleton(const std::string& stem);

    /// Lets go of the pictures that nothing shows, so that they are read afresh when they are next needed.
    void purgePictures();

    void reportMissing(const std::string& name, std::string_view reason);
    bool isReportedMissing(const std::string& name) const { return reported_.contains(name); }

private:
    template <class Load>
    auto attempt(const std::string& name, Load load) -> decltype(load());

    std::filesystem::path directory_;
    Graphics& graphics_;
    Journal& journal_;
    std::unordered_map<std::string, PicturePtr> pictures_;
    std::unordered_set<std::string> unreadable_; ///< pictures of the assets folder that could not be read
    std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> skeletons_;
    std::unordered_set<std::string> reported_;
    Decoder decoder_; ///< last, so that its threads end before what they report to
};

} // namespace lumora
