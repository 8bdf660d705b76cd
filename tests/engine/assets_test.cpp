// What the engine makes of its files, above all of those that are missing or malformed.
#include "engine/engine_fixture.h"
#include "engine/label.h"
#include "engine/sdl/desktop.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "shell/level_select.h"
#include "shell/pause_popup.h"

#include <zlib.h>

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using namespace std::string_literals;

// Binary mode and raw stream iterators keep each byte as it is, white space included, so the
// result can be compared and cut by offset.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// PNG stores its numbers with the highest byte first: 256 becomes the bytes 0, 0, 1, 0.
std::string bigEndian(std::uint32_t number) {
    return {static_cast<char>(number >> 24), static_cast<char>(number >> 16), static_cast<char>(number >> 8),
            static_cast<char>(number)};
}

/// A chunk of a PNG file, with the checksum of what it holds.
std::string chunk(std::string_view type, std::string_view data) {
    // The checksum covers the type and the data but not the length, and the length counts the data
    // alone. A chunk is therefore 12 bytes longer than its data.
    const std::string checked = std::string(type) + std::string(data);
    const auto checksum = crc32_z(0, reinterpret_cast<const Bytef*>(checked.data()), checked.size());
    return bigEndian(static_cast<std::uint32_t>(data.size())) + checked + bigEndian(checksum);
}

const std::string signature = "\x89PNG\r\n\x1a\n";
const std::string end = chunk("IEND", "");

/// The start of a PNG file: its signature and the header of an RGBA picture.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    // The last five bytes are depth 8, colour type 6 for RGBA, the standard compression and
    // filter, and no interlacing. The result is 8 + 4 + 4 + 13 + 4 = 33 bytes long, an offset the
    // tests below rely on.
    return signature + chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string{8, 6, 0, 0, 0});
}

std::string recipe(std::string_view entries) {
    return "<plist><dict><key>picture</key><string>drop.tga</string>" + std::string(entries) + "</dict></plist>";
}

class BadAssets : public EngineTest {
protected:
    /// Uses the asset twice and plays on. That must show nothing, and log one line that names it.
    void expectOneLineAndNothingShown(const std::string& name, const std::function<void()>& use) {
        SCOPED_TRACE(name);
        // Lines left by an earlier asset in the caller's loop would otherwise count against this
        // one.
        journal.events.clear();
        // The pictures are purged after each round, so the second use cannot lean on what the
        // first left there, and still must not add another log line.
        for (int time = 0; time < 2; ++time) {
            use();
            step(3);
            host.draw();
            host.assets().purgePictures();
        }
        EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr(name)));
        EXPECT_EQ(scene.shown().size(), 1u) << "only the scene itself";
    }
};

TEST_F(BadAssets, PicturesLeaveEmptyNodes) {
    writeAsset("empty.png", "");
    // The signature is right and only what follows is nonsense, so a check of the first eight
    // bytes alone would let this file through.
    writeAsset("garbled.png", "\x89PNG\r\n\x1a\n" + std::string(64, '#'));
    writePicture("good.tga", 10, 10);
    for (const char* name : {"absent.png", "empty.png", "garbled.png"}) {
        expectOneLineAndNothingShown(name, [&] {
            // The sprite starts with a picture that can be loaded. That nothing is shown
            // afterwards proves that setImage drops the old picture when the new one fails.
            scene.add<Sprite>(canvasCentre, "good.tga").setImage(name);
            scene.add<ProgressBar>(canvasCentre, name).setPercentage(50);
            scene.add<WavingSprite>(canvasCentre, name, WavingSprite::Waves{2, 2, 1, 1, 5});
        });
    }
}

/// A table of 256 x 410 of the game's own, whose pixels come in one chunk right after the header.
std::string tablePicture() {
    const std::string table = contentsOf(sdl::findAssetDirectory() / "FoodTable_1_03.png");
    // The first 33 bytes are signature and header, the next four the length of the pixel chunk,
    // and then comes its type. If the picture were ever saved differently, these checks would say
    // so before the damage below landed in the wrong place.
    EXPECT_EQ(table.substr(0, 33), pngHeader(256, 410));
    EXPECT_EQ(table.substr(37, 4), "IDAT");
    return table;
}

/// What a damaged disk or a careless download leaves. Left to itself, the decoder could run for minutes on the first
/// two, try to make room for more pixels than the machine has, or read another kind of picture than its name says.
TEST_F(BadAssets, DamagedPicturesAreRefusedBeforeDecodingAndPlayGoesOn) {
    std::string overlong = tablePicture();
    // Only the length of the pixel chunk changes. It now promises over 500 million bytes, while
    // the files made from it end after 1941 and 503.
    overlong.replace(33, 4, bigEndian(536'872'705));
    writePicture("good.png", 8, 8, [](int x, int y) { return Color{static_cast<std::uint8_t>(x * y), 0, 0}; });
    const std::string good = contentsOf(assets.path() / "good.png");
    std::string flipped = good;
    // One bit differs and no checksum is computed anew, so the stored one no longer fits.
    flipped[50] ^= 1;

    // A valid bitmap under a PNG name: the content has to decide, not the ending.
    const sdl::Surface bitmap(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_EQ(SDL_SaveBMP(bitmap.get(), (assets.path() / "bitmap.png").c_str()), 0);

    // Sound pieces are put together wrongly here. The file no_end.png loses the last 12 bytes,
    // which are the whole end chunk, and late_header.png has an empty pixel chunk ahead of its
    // header, whose own signature is skipped by substr(8). A picture of 100,000 x 100,000 would
    // need 40 GB at four bytes a pixel. The s suffix matters where the bytes contain zeros, as a
    // plain literal would end at the first.
    const std::pair<const char*, std::string> files[]{
        {"overlong.png", overlong.substr(0, 1941)},
        {"short.png", overlong.substr(0, 503)},
        {"signature.png", signature},
        {"no_end.png", good.substr(0, good.size() - end.size())},
        {"checksum.png", flipped},
        {"huge.png", pngHeader(100'000, 100'000) + chunk("IDAT", "\x78\x9c\x03\x00\x00\x00\x00\x01"s) + end},
        {"no_pixels.png", pngHeader(8, 8) + end},
        {"not_packed.png", pngHeader(8, 8) + chunk("IDAT", "not packed pixels") + end},
        {"late_header.png", signature + chunk("IDAT", "") + pngHeader(8, 8).substr(8) + end},
        {"jpeg.png", "\xff\xd8\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"s},
    };
    for (const auto& [name, content] : files)
        writeAsset(name, content);
    // One pixel beyond the limit must be refused; the end of this test loads a picture of exactly
    // the limit.
    writePicture("wide.png", sdl::longestSide + 1, 1);

    std::vector<std::string> names{"bitmap.png", "wide.png"};
    for (const auto& file : files)
        names.emplace_back(file.first);
    for (const std::string& name : names) {
        expectOneLineAndNothingShown(name, [&] {
            // The name is asked for in the background and by the sprite as well, and the two
            // together may still report it only once.
            host.assets().prefetchPicture(name);
            scene.add<Sprite>(canvasCentre, name);
            scene.after(0.1, note("later"));
        });
        EXPECT_THAT(journal.events[EventType::Missing], ElementsAre(name));
        EXPECT_EQ(std::ranges::count(lastFrame, Color{0, 0, 0}), std::ssize(lastFrame)) << "all black";
        // The timer set beside the bad picture has fired in both rounds, so the scene has gone on
        // running.
        EXPECT_THAT(takeNotes(), ElementsAre("later", "later"));
    }

    writePicture("widest.png", sdl::longestSide, 1);
    EXPECT_EQ(scene.add<Sprite>(canvasCentre, "widest.png").box().size().width, sdl::longestSide);
}

TEST_F(BadAssets, SkeletonsLeaveEmptyNodes) {
    const auto skeleton = [](const std::string& parts, const std::string& animation) {
        return R"({"bones": [{"name": "b"}], "parts": [)" + parts + R"(], "animations": {"wave": )" + animation + "}}";
    };
    const auto withKeys = [](const std::string& keys) {
        return R"({"duration": 1, "tracks": [{"bone": "b", "property": "x", "keys": )" + keys + "}]}";
    };
    const std::string atlas = "picture parts.tga region r 0 0 9 9";
    const std::string part = R"({"bone": "b", "region": "r"})";
    // The description that works: one bone, one part and one key. Most cases below start from it
    // and spoil a detail.
    const std::string sound = skeleton(part, withKeys("[[0, 1]]"));
    struct Files {
        std::string stem;
        // Without a value the file is not written at all.
        std::optional<std::string> json;
        std::optional<std::string> atlas;
    };
    // Among the damage, strange_bone names a bone c where only b exists, falling_keys runs back
    // from time 1 to time 0, and cut_json stops after 40 characters.
    const Files cases[]{
        {"no_json", std::nullopt, atlas},
        {"no_atlas", sound, std::nullopt},
        {"cut_json", sound.substr(0, 40), atlas},
        {"cut_atlas", sound, "picture parts.tga region r 0"},
        {"no_picture", sound, "region r 0 0 9 9"},
        {"no_density", sound, "density 0 " + atlas},
        {"strange_bone", skeleton(R"({"bone": "c", "region": "r"})", withKeys("[[0, 1]]")), atlas},
        {"no_keys", skeleton(part, withKeys("[]")), atlas},
        {"falling_keys", skeleton(part, withKeys("[[1, 0], [0, 1]]")), atlas},
        {"no_duration", skeleton(part, R"({"duration": 0, "tracks": []})"), atlas},
    };
    // The picture itself is good, so the failures come from the two text files.
    writePicture("parts.tga", 10, 10);
    for (const Files& files : cases) {
        if (files.json)
            writeAsset(files.stem + ".json", *files.json);
        if (files.atlas)
            writeAsset(files.stem + ".atlas", *files.atlas);
        expectOneLineAndNothingShown(files.stem,
                                     [&] { scene.add<Skeleton>(canvasCentre, 1.0f).play(files.stem, "wave"); });
    }
}

TEST_F(BadAssets, AMissingAnimationLeavesTheFigureAtRest) {
    writeFigure();
    Skeleton& figure = scene.add<Skeleton>({}, 1.0f);
    figure.play("figure", "wave");
    // The figure is already waving when it is asked for an animation it does not have. The box
    // checked below is that of the resting figure, so the wave must not simply carry on.
    figure.play("figure", "dance");
    step(5);
    EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("dance")));
    EXPECT_THAT(figure.box(), Spans({-10, 0, 60, 100}));
}

TEST_F(BadAssets, ParticleFilesAndFontsLeaveEmptyNodes) {
    writeAsset("cut.plist", "<plist><dict><key>");
    writeAsset("bare.plist", "<plist><dict/></plist>");
    // G is no hexadecimal digit, so the entry is present but its colour cannot be read.
    writeAsset("colour.plist", recipe("<key>startColor</key><string>#GGGGGGGG</string>"));
    for (const char* name : {"absent.plist", "cut.plist", "bare.plist", "colour.plist"})
        expectOneLineAndNothingShown(name, [&] { scene.add<ParticleSystem>(canvasCentre, name).restart(); });

    // This file is well formed, but drop.tga has not been written, so the line must name the
    // picture and not the particle file.
    writeAsset("dry.plist", recipe("<key>rate</key><real>99</real><key>life</key><real>9</real>"));
    expectOneLineAndNothingShown("drop.tga", [&] { scene.add<ParticleSystem>(canvasCentre, "dry.plist").restart(); });
    expectOneLineAndNothingShown("absent.ttf", [&] {
        scene.add<Label>(canvasCentre, "Ahoy", Font{"absent.ttf", 20}, Size{100, 50});
    });
}

TEST_F(BadAssets, SoundsStaySilent) {
    expectOneLineAndNothingShown("absent.mp3", [] {
        audio().preload("absent.mp3");
        // The result of a loop that could not start goes straight into stop, which must accept it
        // without another log line.
        audio().stop(audio().loop("absent.mp3"));
        audio().playMusic("absent.mp3");
    });
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_THAT(journal.events[EventType::Loop], IsEmpty());
}

TEST_F(BadAssets, AScreenshotThatCannotBeWrittenIsLogged) {
    // On Linux /dev/full can be opened but refuses the data, while the second path cannot even be
    // opened, because /dev/null is no directory. So both the writing and the opening are seen to
    // fail.
    for (const char* file : {"/dev/full", "/dev/null/shot.png"})
        EXPECT_FALSE(host.saveScreenshot(file, {64, 48}, Packing::Quick));
    EXPECT_THAT(journal.lines(), ElementsAre(HasSubstr("/dev/full"), HasSubstr("/dev/null/shot.png")));
}

/// The game on links to its own assets, so that a test may take one away.
class LinkedAssets : public GameTest {
protected:
    // Both directories are members with initialisers and so exist before this body runs. Removing
    // a link later leaves the real asset alone.
    LinkedAssets() {
        for (const auto& entry : std::filesystem::directory_iterator(real))
            std::filesystem::create_symlink(entry.path(), assets.path() / entry.path().filename());
        options.assetDirectory = assets.path();
    }

    /// From level selection into the pool's first level and back, through the pause pop-up.
    void visitThePool() {
        // The first frame of level selection lies here. The last tap below hits Yes in the pause
        // pop-up, which outside the tutorial leads back to level selection.
        play->tap({191, 494});
        waitFor("target_start_btn.png");
        tapOn("target_start_btn.png");
        play->wait(0.5);
        EXPECT_FALSE(isShown("QXPA_bg.png"));
        play->tap({50, 710});
        play->tap({791, 606});
        waitUntil([this] { return play->scene() == "SubLevelScreen"; });
    }

    const std::filesystem::path real = sdl::findAssetDirectory();
    TemporaryDirectory assets;
};

TEST_F(LinkedAssets, AMissingPictureIsReportedOnceAndNotLookedForAgain) {
    std::filesystem::remove(assets.path() / "QXPA_bg.png");
    launch();
    // Stands for the choice in area selection, which this test skips. SubLevelScreen cannot be
    // built without it.
    game.LevelTypeSelect = poolArea.number;
    openScene(SubLevelScreen::createScene);
    visitThePool();
    // The file is back, so a game that looked for it again would now show it, and the check inside
    // visitThePool would fail.
    std::filesystem::create_symlink(real / "QXPA_bg.png", assets.path() / "QXPA_bg.png");
    for (int visit = 0; visit < 3; ++visit)
        visitThePool();
    EXPECT_THAT(events(EventType::Missing), ElementsAre("QXPA_bg.png"));
    play->takeEvents();
}

using Particles = EngineTest;

TEST_F(Particles, FlyAsTheirFileSaysAndOutliveTheEmission) {
    writePicture("drop.tga", 4, 4);
    std::string entries;
    // The first pair settles the element type, a const char* with an int, for the braces after it.
    for (const auto& [key, value] : {std::pair("duration", -1),
                                     {"rate", 11},
                                     {"life", 1},
                                     {"direction", 90},
                                     {"speed", 100},
                                     {"gravityY", -80},
                                     {"startSize", 10},
                                     {"endSize", 30}})
        entries += formatted("<key>%s</key><real>%d</real>", key, value);
    writeAsset("jet.plist", recipe(entries));
    ParticleSystem& jet = scene.add<ParticleSystem>({}, "jet.plist");
    step();
    // Adding the system emits nothing by itself; that takes the restart below.
    EXPECT_FALSE(jet.box().hasArea());

    jet.restart();
    step();
    jet.stop();
    step(4);
    // Half a second into a life of one: direction 90 with speed 100 gives x = 50, gravity gives y
    // = -80 x 0.25 / 2 = -10, and the size has grown from 10 to 20. The box thus spans 40 to 60
    // and -20 to 0.
    EXPECT_THAT(jet.box(), Spans({40, -20, 60, 0}));
    // This takes the particle past its life of one second. As the emission was stopped, no other
    // follows.
    step(6);
    EXPECT_FALSE(jet.box().hasArea());
}

// Plays nothing and records the volumes it is given, effects and music in one list, in the order
// of the calls.
class Speaker final : public SoundOutput {
public:
    void setEffectsVolume(float volume) override { volumes.push_back(volume); }
    void setMusicVolume(float volume) override { volumes.push_back(volume); }

    std::vector<float> volumes;
};

class Sounds : public EngineTest {
protected:
    // The file may be empty, as these tests need ids and events but no sound.
    Sounds() : EngineTest("software", std::make_unique<Speaker>()) { writeAsset("hum.mp3", ""); }
};

TEST_F(Sounds, StoppingAStaleIdOrZeroDoesNothing) {
    const SoundId stale = audio().loop("hum.mp3");
    audio().stopEffects();
    const SoundId playing = audio().loop("hum.mp3");
    audio().stop(stale);
    audio().stop(0);
    // The single stop comes from stopEffects. The stale id and zero have added none, and the newer
    // loop must still be there for the last stop to count.
    EXPECT_EQ(journal.events[EventType::Stop].size(), 1u);
    audio().stop(playing);
    EXPECT_EQ(journal.events[EventType::Stop].size(), 2u);
}

TEST_F(Sounds, VolumesAboveOneAreOne) {
    audio().setEffectsVolume(5);
    audio().setMusicVolume(1.5);
    audio().setMusicVolume(0.25);
    // 5 and 1.5 arrive as 1, while 0.25 passes unchanged. The cast relies on the Speaker handed
    // over in the fixture's constructor.
    EXPECT_THAT(static_cast<Speaker&>(*soundOutput).volumes, ElementsAre(1, 1, 0.25));
}

} // namespace
} // namespace lumora
