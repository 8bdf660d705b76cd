// The pixels that reach the screen, from each of SDL's renderers that the game may draw with.
#include "engine/engine_fixture.h"
#include "engine/label.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"

#include <SDL_image.h>
#include <malloc.h>

namespace lumora {

// GoogleTest finds this overload through the argument's namespace when an expectation fails, so it
// stands outside the unnamed one. A colour then reads as #RRGGBBAA instead of raw bytes.
void PrintTo(Color color, std::ostream* out) {
    *out << formatted("#%02X%02X%02X%02X", color.red, color.green, color.blue, color.alpha);
}

namespace {

constexpr Color red{255, 0, 0};
constexpr Color green{0, 255, 0};
constexpr Color blue{0, 0, 255};
// With alpha 0 nothing of it shows, so where a picture is clear the tests expect whatever lies
// beneath.
constexpr Color clear{0, 0, 0, 0};

// Blending may round differently from one renderer to the next, so each channel may be off by 3.
// The expected colour's alpha is ignored and the pixel itself must be all but opaque: expectations
// name the colour after blending, never a translucent one.
MATCHER_P(Is, color, "") {
    return std::abs(arg.red - color.red) <= 3 && std::abs(arg.green - color.green) <= 3 &&
           std::abs(arg.blue - color.blue) <= 3 && arg.alpha >= 252;
}

// Reads a saved picture back into memory whole, so one object stays valid after the file is
// overwritten by the next screenshot.
class Screenshot {
public:
    // The format is checked because at() reads four bytes to the pixel. If the check throws, the
    // surface is still freed, since the member is already built by then; a null surface never
    // reaches the deleter.
    explicit Screenshot(const std::filesystem::path& file) : surface_(IMG_Load(file.c_str()), SDL_FreeSurface) {
        if (!surface_ || surface_->format->format != SDL_PIXELFORMAT_RGBA32)
            throw std::runtime_error("no RGBA picture was saved");
    }

    /// Pixels are counted from the bottom left.
    Color at(int x, int y) const {
        // SDL stores the top row first, so y is turned round: in a picture 768 high, y = 100 is
        // stored row 667. Rows are stepped by pitch, which counts bytes and may include padding.
        // Nothing checks the range, so x and y have to lie within the picture.
        const auto* pixel =
            static_cast<const Uint8*>(surface_->pixels) + (surface_->h - 1 - y) * surface_->pitch + 4 * x;
        // RGBA32 names the order of the bytes in memory, whatever the machine's byte order, so
        // they can be taken as red, green, blue and alpha directly.
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

private:
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_;
};

/// The parameter names a renderer.
class Drawing : public testing::WithParamInterface<const char*>, public EngineTest {
protected:
    // The backdrop is added before anything a test adds, and pieces at the same depth lie in the
    // order they were added, so it ends up beneath them all.
    Drawing() : EngineTest(GetParam()) {
        writePicture("backdrop.tga", 1024, 768, blue);
        backdrop = &scene.add<Sprite>(canvasCentre, "backdrop.tga");
    }

    // Each call overwrites the same file. The size asked for may differ from the canvas, and the
    // coordinates given to at() then count the screenshot's pixels, not canvas units.
    Screenshot shoot(Size pixels = canvasSize) {
        host.saveScreenshot(data.path() / "shot.png", pixels, Packing::Quick);
        return Screenshot(data.path() / "shot.png");
    }

    /// In the frame last drawn, counted from the bottom left.
    Color seen(int x, int y) const { return lastFrame.at(static_cast<std::size_t>((767 - y) * 1024 + x)); }

    Sprite* backdrop = nullptr; ///< the blue picture beneath the rest
};

// Positions are centres, so the first two squares cover x from 50 to 150 and from 100 to 200. At
// 125 they overlap, and red must win by its depth of 2 although it was added first. White at
// opacity 128 over blue gives 128, 128, 255.
TEST_P(Drawing, PicturesLieInTheirOrderWithTheirTintAndOpacity) {
    writePicture("square.tga", 100, 100);
    scene.add<Sprite>({100, 100, 2}, "square.tga").setTint(red);
    scene.add<Sprite>({150, 100, 1}, "square.tga").setTint(green);
    scene.add<Sprite>({300, 100}, "square.tga").setOpacity(128);
    scene.add<Sprite>({500, 100}, "square.tga").setVisible(false);
    host.pause();

    const Screenshot screen = shoot();
    EXPECT_THAT(screen.at(125, 100), Is(red));
    EXPECT_THAT(screen.at(175, 100), Is(green));
    EXPECT_THAT(screen.at(300, 100), Is(Color{128, 128, 255}));
    EXPECT_THAT(screen.at(500, 100), Is(blue));
    // Halved across and quartered upwards, pixel 87, 25 shows the canvas near 174, 100, where only
    // the green square lies.
    EXPECT_THAT(shoot({512, 192}).at(87, 25), Is(green)) << "the canvas is stretched over the surface";
}

TEST_P(Drawing, AStillRoomShowsEveryChangeAtOnceHoweverLongItHasKeptStill) {
    writePicture("square.tga", 100, 100);
    writePicture("green.tga", 100, 100, green);
    Sprite& square = scene.add<Sprite>({100, 100}, "square.tga");
    scene.add<Sprite>({600, 100}, "square.tga").setTint(red);
    Label& label = scene.add<Label>({600, 100}, "I", Font{"fonts/arial.ttf", 120});
    label.setVisible(false);
    // The rows build on one another and can't be reordered: each starts from the state the one
    // before it left. The two colours are those expected at 100, 100 and at 600, 100 from then on.
    const struct {
        const char* change;
        std::function<void()> make;
        Color square, beside;
    } changes[]{
        {"none", [] {}, white, red},
        {"image", [&] { square.setImage("green.tga"); }, green, red},
        {"opacity", [&] { square.setOpacity(128); }, {0, 128, 127}, red},
        {"a label over it all", [&] { label.setVisible(true); }, {0, 128, 127}, white},
        {"position",
         [&] {
             // The square now covers y from 150 to 250, so the point at 100, 100 is bare. The
             // later scale of 1.5 acts about the canvas's middle, 384: the square's centre goes to
             // 384 - 184 * 1.5 = 108 and covers the point again, while pieces at y = 100 go to
             // -42.
             square.setPosition({100, 200});
         },
         blue, white},
        {"a screenshot", [&] { shoot(); }, blue, white},
        {"the scene's scale", [&] { scene.setScale(1, 1.5f); }, {0, 128, 127}, blue}, // beside: now below the edge
        {"another scene over it", [&] { open(&Engine::pushScene); }, black, black},
        {"back again", [&] { host.popScene(); }, {0, 128, 127}, blue},
        {"hiding", [&] { square.setVisible(false); }, blue, blue},
        {"the lowest half seen through", [&] { backdrop->setOpacity(128); }, {0, 0, 128}, {0, 0, 128}},
        {"removing the lowest", [&] { backdrop->remove(); }, black, black},
    };
    for (const auto& [change, make, inSquare, beside] : changes) {
        make();
        host.settle();
        // Pieces merge after keeping still for two rounds of 30 frames, so 65 frames check the
        // change at once, while waiting, and after merging.
        for (int frame = 0; frame < 65; ++frame) {
            host.draw();
            ASSERT_THAT(seen(100, 100), Is(inSquare)) << "after " << change << ", frame " << frame;
            ASSERT_THAT(seen(600, 100), Is(beside)) << "after " << change << ", frame " << frame;
        }
    }
}

// The first pane covers x from 450 to 550, solid up to 500 and glass beyond. The points at 470,
// 520 and 440 therefore look at the solid half, the glass half and just beside the pane; the one
// at 820, 500 watches a second pane that nothing passes under.
TEST_P(Drawing, AStillPictureStaysOverWhatMovesBeneathItInEveryFrame) {
    writePicture("square.tga", 100, 100, red);
    writePicture("pane.tga", 100, 100, [](int x, int) { return x < 50 ? green : Color{0, 255, 0, 128}; });
    Sprite& figure = scene.add<Sprite>({100, 100}, "square.tga");
    scene.add<Sprite>({500, 100}, "pane.tga");
    scene.add<Sprite>({800, 500}, "pane.tga");
    // At x = 480 the red figure spans 430 to 530 and lies under all three points. At 560 it spans
    // 510 to 610, so only the glass has red beneath it and the point beside the pane is blue.
    const struct {
        const char* move;
        int frames;
        float x;
        Color underSolid, underGlass, besidePane;
    } moves[]{
        {"keeping away long enough for the panes to merge", 65, 100, green, {0, 128, 127}, blue},
        {"stepping under the pane in one frame", 40, 480, green, {127, 128, 0}, red},
        {"walking away", 20, 100, green, {0, 128, 127}, blue},
        {"walking back under it", 15, 560, green, {127, 128, 0}, blue},
        {"walking under it every frame", 30, 0, green, {127, 128, 0}, red},
    };
    for (const auto& [move, frames, x, underSolid, underGlass, besidePane] : moves) {
        for (int frame = 0; frame < frames; ++frame) {
            // An x of 0 in the table stands for a figure that moves in every frame, stepping
            // through 480, 481 and 482; all three keep it under the three points.
            figure.setPosition({x ? x : 480.0f + static_cast<float>(frame % 3), 100});
            host.draw();
            ASSERT_THAT(seen(470, 100), Is(underSolid)) << move << ", frame " << frame;
            ASSERT_THAT(seen(520, 100), Is(underGlass)) << move << ", frame " << frame;
            ASSERT_THAT(seen(440, 100), Is(besidePane)) << move << ", frame " << frame;
            ASSERT_THAT(seen(820, 500), Is(Color{0, 128, 127})) << move << ", frame " << frame;
        }
    }
}

// The bars cover x from 350 to 390 and from 610 to 650, with a clear gap between them. The figure
// wobbles by up to 2: around 500 it stays in the gap and clear of the point at 585, around 600 it
// covers that point and reaches under the right bar.
TEST_P(Drawing, APictureWithAGapStaysOverWhatMovesUnderItsParts) {
    writePicture("square.tga", 100, 100, red);
    writePicture("bars.tga", 300, 100, [](int x, int) { return x < 40 || x >= 260 ? green : clear; });
    Sprite& figure = scene.add<Sprite>({500, 100}, "square.tga");
    scene.add<Sprite>({500, 100}, "bars.tga");
    const struct {
        const char* move;
        int frames;
        float x;
        Color besideBar;
    } moves[]{
        {"moving in the gap", 65, 500, blue},
        {"moving under the right bar", 10, 600, red},
        {"back in the gap", 40, 500, blue},
    };
    for (const auto& [move, frames, x, besideBar] : moves) {
        for (int frame = 0; frame < frames; ++frame) {
            figure.setPosition({x + static_cast<float>(frame % 3), 100});
            host.draw();
            ASSERT_THAT(seen(630, 100), Is(green)) << move << ", frame " << frame;
            ASSERT_THAT(seen(585, 100), Is(besideBar)) << move << ", frame " << frame;
            ASSERT_THAT(seen(370, 100), Is(green)) << move << ", frame " << frame;
        }
    }
}

TEST_P(Drawing, AMostlyClearPictureLosesNothingAndHidesNothing) {
    // A solid block with a hole, a pane of glass and lone specks.
    const auto foreground = [](int x, int y) {
        // A speck is three pixels square, the centre and its eight neighbours.
        const auto isSpeckAt = [&](int across, int up) { return std::abs(x - across) < 2 && std::abs(y - up) < 2; };
        if (x >= 37 && x < 301 && y >= 45 && y < 250)
            return isSpeckAt(170, 140) ? clear : red;
        if (x >= 500 && x < 700 && y >= 600)
            return Color{0, 255, 0, 128};
        return isSpeckAt(1021, 2) || isSpeckAt(640, 319) ? white : clear;
    };
    writePicture("foreground.tga", 1024, 768, foreground);
    scene.add<Sprite>(canvasCentre, "foreground.tga");

    const Screenshot screen = shoot();
    // The outermost pixels are left out because each pixel looks at its diagonal neighbours, which
    // have to lie inside the picture.
    for (int y = 1; y < 767; ++y) {
        for (int x = 1; x < 1023; ++x) {
            const Color over = foreground(x, y);
            // A software renderer may put an edge one pixel off.
            const auto differs = [&](int dx, int dy) { return foreground(x + dx, y + dy).alpha != over.alpha; };
            // Diagonal neighbours are enough to find every edge, straight or cornered. Of a speck
            // only the centre pixel passes, which still proves that the speck, or the hole in the
            // block, wasn't lost.
            if (differs(-1, -1) || differs(-1, 1) || differs(1, -1) || differs(1, 1))
                continue;
            ASSERT_THAT(screen.at(x, y), Is(over.alpha == 255 ? over
                                            : over.alpha == 0 ? blue
                                                              : Color{0, 128, 127}))
                << x << ", " << y;
        }
    }
}

TEST_P(Drawing, ASkeletonShowsItsPoseAndItsMirrorImage) {
    writeFigure();
    Skeleton& figure = scene.add<Skeleton>({200, 100}, 1.0f);
    figure.play("figure", "wave");
    const Screenshot reaching = shoot();
    EXPECT_THAT(reaching.at(200, 150), Is(red));
    EXPECT_THAT(reaching.at(250, 190), Is(green));

    // The mirror runs through the figure's own position, x = 200, so what was seen at 250 must now
    // be at 150.
    figure.setScale(-1, 1);
    EXPECT_THAT(shoot().at(150, 190), Is(green));

    step(5);
    const Screenshot lowered = shoot();
    EXPECT_THAT(lowered.at(150, 190), Is(blue));
    EXPECT_THAT(lowered.at(200, 150), Is(green)) << "the later part lies on top";
    EXPECT_THAT(lowered.at(200, 110), Is(red));
}

// The picture stands from y = 0 to 100 and at 40 per cent is cut off at 40, not squeezed.
// Squeezed, its red fifth would end at 8 and the point at 15 would be green.
TEST_P(Drawing, AProgressBarShowsTheLowerPartOfItsPicture) {
    writePicture("bar.tga", 20, 100, [](int, int y) { return y < 20 ? red : green; });
    scene.add<ProgressBar>({100, 50}, "bar.tga").setPercentage(40);
    const Screenshot screen = shoot();
    EXPECT_THAT(screen.at(100, 15), Is(red));
    EXPECT_THAT(screen.at(100, 35), Is(green));
    EXPECT_THAT(screen.at(100, 45), Is(blue));
}

TEST_P(Drawing, ALabelShowsItsLatestTextInItsTint) {
    Label& label = scene.add<Label>({200, 200}, "I", Font{"fonts/arial.ttf", 120});
    label.setTint(red);
    EXPECT_THAT(shoot().at(200, 200), Is(red));
    label.setText("O");
    EXPECT_THAT(shoot().at(200, 200), Is(blue));
}

TEST_P(Drawing, AnOpaquePictureDrawnAfterATranslucentOneHasExactlyItsOwnPixels) {
    if (GetParam() == std::string_view("software"))
        GTEST_SKIP() << "that renderer draws opaque pictures unblended, and may put an edge a pixel off";
    // Every value of each channel, against other values beneath.
    const auto shade = [](int x, int y) {
        // Red and green run through all 256 values in opposite directions along a row, and blue
        // through all of them up the columns.
        return Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(255 - x), static_cast<std::uint8_t>(y)};
    };
    writePicture("shades.tga", 256, 256, shade);
    writePicture("glass.tga", 100, 100, Color{255, 0, 0, 100});
    Sprite& figure = scene.add<Sprite>({100, 600}, "glass.tga");
    scene.add<Sprite>({300, 200}, "glass.tga");
    scene.add<Sprite>({400, 200}, "shades.tga");
    // Merged or not, in a room that keeps still and in one where a figure moves.
    for (int frame = 0; frame < 70; ++frame) {
        // The figure passes at y = 550 to 650, well above the shades, which end at 328. Its
        // movement changes how the frame is put together but must not touch a pixel that is
        // checked.
        figure.setPosition({frame < 40 ? 100.0f : 100.0f + static_cast<float>(frame), 600});
        host.draw();
        for (int y = 0; y < 256; y += 5) {
            // The picture's lower left corner is at 272, 72. The comparison is exact, without the
            // matcher's tolerance, since an opaque pixel must take nothing from the glass or the
            // backdrop beneath it.
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(seen(272 + x, 72 + y), shade(x, y)) << "frame " << frame << " at " << x << ", " << y;
        }
    }
}

TEST_P(Drawing, APictureOverTheWholeSurfaceIsDrawnFromItsOwnPixelsAlone) {
    // Every block from 64 kB up gets a mapping of its own, here the picture's pixels, so that reading a row before or
    // after them faults rather than passing unseen.
    struct OwnMappings {
        // Setting the threshold also keeps glibc from raising it by itself as large mapped blocks
        // are freed, which would put later pictures back on the heap. The picture's pixels take 3
        // MB, far above the limit.
        OwnMappings() { mallopt(M_MMAP_THRESHOLD, 64 * 1024); }
        // Puts back glibc's usual starting value, also when the test ends early.
        ~OwnMappings() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }
    } ownMappings;
    writePicture("framed.tga", 1024, 768, [](int x, int y) { return y == 767 ? green : x == 0 ? red : white; });
    scene.add<Sprite>({canvasCentre.x, canvasCentre.y, 1}, "framed.tga");
    host.pause();

    const Screenshot screen = shoot();
    EXPECT_THAT(screen.at(500, 767), Is(green)) << "the top row";
    EXPECT_THAT(screen.at(0, 300), Is(red)) << "the left column";
    EXPECT_THAT(screen.at(500, 300), Is(white));
}

TEST_P(Drawing, APictureOverTheWholeWindowReachesItPixelForPixelMergedOrNot) {
    if (GetParam() == std::string_view("software"))
        GTEST_SKIP() << "that renderer shows a picture's second row in place of its bottom one";
    // Each pixel holds its place.
    const auto place = [](int x, int y) {
        // Red and green hold the low bytes of x and y, blue their high bits. At 700, 600 that
        // gives 188, 88 and 2 + 2 * 16 = 34. No two places share a colour, so a shift by a single
        // pixel shows.
        return Color{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                     static_cast<std::uint8_t>((x >> 8) | (y >> 8) << 4)};
    };
    writePicture("places.tga", 1024, 768, place);
    writePicture("glass.tga", 40, 40, Color{255, 0, 0, 100});
    scene.add<Sprite>(canvasCentre, "places.tga");
    Sprite& figure = scene.add<Sprite>({100, 600}, "glass.tga");
    // Drawn as it is while the room keeps still, then merged once it has kept still for two rounds of 30 frames, then
    // with a figure moving over it.
    for (int frame = 0; frame < 90; ++frame) {
        const float left = frame < 70 ? 80.0f : 80.0f + static_cast<float>(frame);
        figure.setPosition({left + 20, 600});
        host.draw();
        for (int y = 0; y < 768; ++y) {
            for (int x = 0; x < 1024; ++x) {
                // The glass covers 40 by 40 pixels from left and 580; one more pixel is spared on
                // each side for its edges. Everything else has to match exactly.
                if (y >= 579 && y <= 621 && x >= left - 1 && x <= left + 41)
                    continue;
                ASSERT_EQ(seen(x, y), place(x, y)) << "frame " << frame << " at " << x << ", " << y;
            }
        }
    }
}

TEST_P(Drawing, APictureThatFailsToBeDrawnLeavesTheFrameUnderWayAsItWas) {
    writePicture("red.tga", 1024, 768, red);
    const PicturePtr cover = graphics->decodePicture(assets.path() / "red.tga")();
    graphics->drawFrame([&] {
        // The clip is set before the failing call, so the test can tell whether that call restores
        // both the target and the clip. Red at 100 shows that drawing goes to the frame again,
        // black at 900 that the right half is still cut off.
        graphics->setClip(Rect{0, 0, 512, 768});
        try {
            graphics->drawToPicture([] { throw std::runtime_error("the picture is lost"); }, nullptr);
        } catch (const std::runtime_error&) {
        }
        graphics->drawPicture(*cover, Transform::of({0, 0}), white);
    });
    EXPECT_THAT(seen(100, 100), Is(red));
    EXPECT_THAT(seen(900, 100), Is(black)) << "the clip holds";
}

struct Surface {
    const char* renderer;
    int width, height;

    // Without this GoogleTest would print the struct as raw bytes.
    friend void PrintTo(const Surface& surface, std::ostream* out) { *out << surface.width << " x " << surface.height; }
};

/// Each frame is drawn as the game draws it and then again with every piece drawn in turn, in the same window.
class Merging : public testing::WithParamInterface<Surface>, public EngineTest {
protected:
    // The window takes the parameter's size while positions stay in units of the canvas, which is
    // stretched to fit: in a window 1280 wide, one unit covers 1.25 pixels.
    Merging()
        : EngineTest(GetParam().renderer, std::make_unique<SoundOutput>(),
                     {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)}) {
        writePicture("backdrop.tga", 1024, 768, blue);
        backdrop = &scene.add<Sprite>(canvasCentre, "backdrop.tga");
    }

    /// A picture whose top and bottom edges run through the centres of rows of pixels, which a renderer may take to
    /// either side.
    void addTray() {
        writePicture("tray.tga", 120, 40, [](int x, int y) {
            return y < 4 || y >= 36 ? Color{40, 20, 0} : Color{static_cast<Uint8>(2 * x), 200, 90};
        });
        // Multiplying before dividing matters, as these are whole numbers: 700 / 1024 alone would
        // be 0. At a width of 1001 the left column is 1001 * 700 / 1024 = 684.
        const int width = GetParam().width, height = GetParam().height;
        layBetweenCentres(scene.add<Sprite>({}, "tray.tga"), {120, 40}, width * 700 / 1024, height * 127 / 768,
                          width * 820 / 1024, height * 167 / 768);
    }

    testing::AssertionResult drawsAsEachPieceInTurn() {
        host.draw();
        // A copy is needed, because the second drawing overwrites lastFrame.
        const std::vector<Color> merged = lastFrame;
        host.drawUnmerged();
        std::size_t differing = 0, first = 0;
        int largest = 0;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            const Color a = merged[i], b = lastFrame[i];
            const int difference =
                std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
            // The count goes up only for pixels that differ, and the first of them alone sets the
            // index.
            if (difference > 0 && differing++ == 0)
                first = i;
            largest = std::max(largest, difference);
        }
        if (differing == 0)
            return testing::AssertionSuccess();
        // Frames are stored row by row from the top, so at a width of 1280 index 5000 is column
        // 1160 of row 3.
        const auto width = static_cast<std::size_t>(GetParam().width);
        return testing::AssertionFailure() << differing << " pixels differ, by up to " << largest << ", the first at "
                                           << first % width << ", " << first / width << " from the top left";
    }

    Sprite* backdrop = nullptr; ///< the blue picture beneath the rest

    /// The canvas's height at the centre of a row of pixels, counted from the bottom.
    float atRowCentre(int row) const { return static_cast<float>((row + 0.5) * canvasSize.height / GetParam().height); }
    float atColumnCentre(int column) const {
        return static_cast<float>((column + 0.5) * canvasSize.width / GetParam().width);
    }

    /// Lays a picture, drawn at one unit of the canvas to its pixel, over the pixels between the centres of the given
    /// rows and columns, so that each of its edges runs through the middle of a row or column.
    void layBetweenCentres(Node& node, Size picture, int left, int bottom, int right, int top) {
        const float x0 = atColumnCentre(left), x1 = atColumnCentre(right);
        const float y0 = atRowCentre(bottom), y1 = atRowCentre(top);
        // In a window of 1024 by 768, columns 700 and 820 have their centres at 700.5 and 820.5,
        // so a picture 120 wide is placed at 760.5 with a scale of 1. At other sizes the scale
        // makes up the difference. This holds for a node that is centred on its position and not
        // turned.
        node.setPosition({(x0 + x1) / 2, (y0 + y1) / 2});
        node.setScale((x1 - x0) / picture.width, (y1 - y0) / picture.height);
    }
};

TEST_P(Merging, EveryFrameHasThePixelsOfDrawingEachPieceInTurnWhateverMovesUnderWhatKeepsStill) {
    writePicture("floor.tga", 300, 200, [](int x, int y) {
        // Colours that change from pixel to pixel reveal a floor drawn even slightly out of place.
        // Past x = 255 the green value starts again from 0.
        return Color{255, static_cast<Uint8>(x), static_cast<Uint8>(y)};
    });
    writePicture("figure.tga", 60, 60, red);
    writePicture("pane.tga", 300, 150, [](int x, int y) {
        return x < 100 ? Color{0, 255, 0} : Color{static_cast<Uint8>(x), 255, static_cast<Uint8>(y), 128};
    });
    Sprite& floor = scene.add<Sprite>({300, 300}, "floor.tga");
    Sprite& figure = scene.add<Sprite>({300, 300}, "figure.tga");
    Sprite& pane = scene.add<Sprite>({420, 320}, "pane.tga");
    // Its edges too run through the centres of pixels.
    const int width = GetParam().width, height = GetParam().height;
    layBetweenCentres(pane, {300, 150}, width * 270 / 1024, height * 245 / 768, width * 570 / 1024, height * 395 / 768);
    addTray();
    // The moves follow on from one another, and the long ones give still pieces time to merge
    // before the next move disturbs them.
    const struct {
        const char* move;
        int frames;
        std::function<void(int)> make;
    } moves[]{
        {"breathing under the pane's edge", 130, [&](int frame) { figure.setScale(1, 1 + 0.01f * (frame % 3)); }},
        {"stepping at once under the merged pane", 1,
         [&](int) {
             figure.setPosition({480, 330});
         }},
        {"walking across beneath it", 60,
         [&](int frame) {
             figure.setPosition({480 + 5.0f * frame, 330});
         }},
        {"breathing again", 100, [&](int frame) { figure.setScale(1, 1 + 0.01f * (frame % 3)); }},
        {"the pane changing over it", 40,
         [&](int frame) {
             pane.setTint(frame < 20 ? red : blue);
             figure.setScale(1, 1 + 0.01f * (frame % 3));
         }},
        {"breathing under the pane turned and stretched", 100,
         [&](int frame) {
             pane.setRotation(17);
             pane.setScale(1.3f, 0.8f);
             figure.setScale(1, 1 + 0.01f * (frame % 3));
         }},
        {"the floor moving beneath it", 40,
         [&](int frame) {
             floor.setPosition({300 + 3.0f * frame, 300});
         }},
    };
    for (const auto& [move, frames, make] : moves) {
        for (int frame = 0; frame < frames; ++frame) {
            make(frame);
            // The first two frames of a move and then every tenth one (9, 19 and so on) are
            // compared. The others are only drawn as the game would, so that frames follow one
            // another without an unmerged drawing between them.
            if (frame > 1 && frame % 10 != 9)
                host.draw();
            else
                ASSERT_TRUE(drawsAsEachPieceInTurn()) << move << ", frame " << frame;
        }
    }
}

// With no opaque piece to cover an earlier drawing, a pane drawn twice would show: alpha 100
// covers about 39 per cent once, but 63 per cent twice.
TEST_P(Merging, AFigureSteppingBetweenMergedPanesWithNothingOpaqueBeneathShowsThemOnce) {
    backdrop->setVisible(false);
    writePicture("sheet.tga", 300, 200, Color{0, 200, 255, 120});
    writePicture("figure.tga", 60, 60, red);
    writePicture("pane.tga", 300, 150, Color{255, 255, 0, 100});
    scene.add<Sprite>({300, 300}, "sheet.tga");
    Sprite& figure = scene.add<Sprite>({700, 600}, "figure.tga");
    scene.add<Sprite>({330, 320}, "pane.tga");
    // Two rounds for the panes to merge, with the figure breathing beside them.
    for (int frame = 0; frame < 65; ++frame) {
        figure.setScale(1, 1 + 0.01f * static_cast<float>(frame % 3));
        host.draw();
    }
    // The figure jumps in one step from beside the panes to between them, above the sheet and
    // below the pane, so they can no longer be shown as one picture.
    figure.setPosition({300, 300});
    for (int frame = 0; frame < 3; ++frame) {
        figure.setScale(1, 1 + 0.01f * static_cast<float>(frame % 3));
        ASSERT_TRUE(drawsAsEachPieceInTurn()) << "frame " << frame << " after the step";
    }
}

TEST_P(Merging, AScreenshotHasThePixelsOfTheWindow) {
    addTray();
    const int width = GetParam().width, height = GetParam().height;
    host.draw();
    // The screenshot is asked for at the window's own size, so nothing is rescaled and the pixels
    // can be compared exactly.
    host.saveScreenshot(data.path() / "shot.png", {static_cast<float>(width), static_cast<float>(height)},
                        Packing::Quick);
    const Screenshot shot(data.path() / "shot.png");
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The screenshot counts rows from the bottom and lastFrame from the top, hence the
            // turned row.
            ASSERT_EQ(shot.at(x, y), lastFrame[static_cast<std::size_t>((height - 1 - y) * width + x)])
                << x << ", " << y << " from the bottom left";
        }
    }
}

// The graphics drivers leak as they are unloaded, which the address sanitizer would lay at our door.
#ifdef __SANITIZE_ADDRESS__
constexpr std::array renderers{"software"};
#else
// The software renderer has to come first, since surfaces() treats the first entry apart. The
// names also become parts of test names, where GoogleTest takes only letters, digits and
// underscores.
constexpr std::array renderers{"software", "opengl", "opengles2"};
#endif

INSTANTIATE_TEST_SUITE_P(, Drawing, testing::ValuesIn(renderers), [](const auto& info) { return info.param; });

// Merging happens only where it gives the same pixels; on the other renderers these show that drawing twice disturbs
// nothing.
constexpr std::pair<int, int> sizes[]{{1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}, {1280, 1024}, {1001, 703}};

/// The software renderer at one size, since it never merges, and every other renderer at each size.
std::vector<Surface> surfaces() {
    // With three renderers and six sizes this makes 1 + 2 * 6 = 13 surfaces. Where software is the
    // only renderer, the span below is empty and this single entry remains.
    std::vector<Surface> all{{renderers[0], 1024, 768}};
    for (const char* renderer : std::span(renderers).subspan(1)) {
        // Only 1024 by 768 lays one canvas unit on one pixel; the other sizes stretch the canvas,
        // most of them unevenly, so that edges fall at fractions of a pixel.
        for (const auto& [width, height] : sizes)
            all.push_back(Surface{renderer, width, height});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(, Merging, testing::ValuesIn(surfaces()), [](const auto& info) {
    const Surface& surface = info.param;
    // Gives names such as opengl_1280x720. They have to be unique and free of spaces, so the text
    // from PrintTo would not do.
    return formatted("%s_%dx%d", surface.renderer, surface.width, surface.height);
});

} // namespace
} // namespace lumora
