#include "engine/sdl/display.h"

#include "engine/patches.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/handles.h"
#include "engine/sdl/partial_present.h"
#include "engine/sdl/png_file.h"
#include "engine/text.h"

#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <tuple>
#include <utility>

namespace lumora::sdl {
namespace {

struct TexturePicture final : Picture {
    Texture texture;
    Size texels;      ///< the texture's size, with its margin
    float margin = 0; ///< texels on each side of the picture that repeat its edge
    /// The texture's name in OpenGL, once asked for, or 0 where it cannot be copied from.
    mutable std::optional<GLuint> glName;
};

/// SDL's software renderer reads up to one texel beyond each edge of a texture: past its right and bottom edges
/// where a quad ends there, and a row above its top one, which lies before the pixels in memory. So there each
/// picture is framed by a copy of its outermost columns and rows.
constexpr int softwareMargin = 1;

Surface withMargin(const SDL_Surface& picture) {
    constexpr int m = softwareMargin;
    Surface framed(
        checked(SDL_CreateRGBSurfaceWithFormat(0, picture.w + 2 * m, picture.h + 2 * m, 32, picture.format->format)));
    const auto row = [](const SDL_Surface& surface, int y) {
        return static_cast<std::uint32_t*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch / 4;
    };
    for (int y = 0; y < framed->h; ++y) {
        std::uint32_t* to = row(*framed, y);
        const std::uint32_t* from = row(picture, std::clamp(y - m, 0, picture.h - 1));
        std::fill(to, to + m, from[0]);
        std::copy(from, from + picture.w, to + m);
        std::fill(to + m + picture.w, to + framed->w, from[picture.w - 1]);
    }
    return framed;
}

/// A quad that shows its picture upright and pixel for pixel, its corners on whole pixels of the target, as a picture
/// drawn unscaled in a window of the canvas's size mostly is. Each part of it cut along pixel edges samples its pixels
/// just as the whole quad did.
struct PixelExact {
    float left, top, right, bottom; ///< on the target, from its top left
    Point atTopLeft;                ///< the point of the picture at its top left corner
    float acrossX, downY;           ///< the picture's steps, 1 or -1, for a pixel to the right and a pixel down

    static std::optional<PixelExact> of(const std::array<Point, 4>& at, const Quad& quad) {
        const auto whole = [](float value) { return std::floor(value) == value; };
        if (!std::ranges::all_of(at, [&](Point p) { return whole(p.x) && whole(p.y); }))
            return std::nullopt;
        const auto [left, right] = std::minmax({at[0].x, at[1].x, at[2].x, at[3].x});
        const auto [top, bottom] = std::minmax({at[0].y, at[1].y, at[2].y, at[3].y});
        const auto corner = std::ranges::find_if(at, [&](Point p) { return p.x == left && p.y == top; });
        if (corner == at.end())
            return std::nullopt;
        const Point atTopLeft = quad[static_cast<std::size_t>(corner - at.begin())].inPicture;
        std::optional<PixelExact> exact;
        for (const float acrossX : {1.0f, -1.0f}) {
            for (const float downY : {1.0f, -1.0f}) {
                const PixelExact candidate{left, top, right, bottom, atTopLeft, acrossX, downY};
                bool fits = true;
                for (std::size_t i = 0; i < 4; ++i)
                    fits = fits && candidate.pictureAt(at[i]) == quad[i].inPicture;
                if (fits)
                    exact = candidate;
            }
        }
        return exact;
    }

    Point pictureAt(Point pixel) const {
        return {atTopLeft.x + acrossX * (pixel.x - left), atTopLeft.y + downY * (pixel.y - top)};
    }
};

/// The few OpenGL calls made beside SDL's renderer of that name.
struct GlCalls {
    void(APIENTRY* flush)();
    void(APIENTRY* clipControl)(GLenum, GLenum);
    void(APIENTRY* matrixMode)(GLenum);
    void(APIENTRY* loadIdentity)();
    void(APIENTRY* ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);

    // Copying a texture's pixels onto the window, which the rasteriser does faster than shading them.
    bool copies = false;
    void(APIENTRY* getIntegerv)(GLenum, GLint*);
    GLboolean(APIENTRY* isEnabled)(GLenum);
    void(APIENTRY* enable)(GLenum);
    void(APIENTRY* disable)(GLenum);
    void(APIENTRY* genFramebuffers)(GLsizei, GLuint*);
    void(APIENTRY* deleteFramebuffers)(GLsizei, const GLuint*);
    void(APIENTRY* bindFramebuffer)(GLenum, GLuint);
    void(APIENTRY* framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
    GLenum(APIENTRY* checkFramebufferStatus)(GLenum);
    void(APIENTRY* blitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

    /// Looks the calls up in the renderer's context, which is current, and asks whether its window can be copied onto.
    static std::optional<GlCalls> find() {
        const auto call = [](const char* name, auto& function) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(SDL_GL_GetProcAddress(name));
            return function != nullptr;
        };
        GlCalls gl{};
        if (!call("glFlush", gl.flush))
            return std::nullopt;
        if (!SDL_GL_ExtensionSupported("GL_ARB_clip_control") || !call("glClipControl", gl.clipControl) ||
            !call("glMatrixMode", gl.matrixMode) || !call("glLoadIdentity", gl.loadIdentity) ||
            !call("glOrtho", gl.ortho))
            gl.clipControl = nullptr;
        gl.copies =
            call("glGetIntegerv", gl.getIntegerv) && call("glIsEnabled", gl.isEnabled) && call("glEnable", gl.enable) &&
            call("glDisable", gl.disable) && call("glGenFramebuffers", gl.genFramebuffers) &&
            call("glDeleteFramebuffers", gl.deleteFramebuffers) && call("glBindFramebuffer", gl.bindFramebuffer) &&
            call("glFramebufferTexture2D", gl.framebufferTexture2D) &&
            call("glCheckFramebufferStatus", gl.checkFramebufferStatus) &&
            call("glBlitFramebuffer", gl.blitFramebuffer);
        if (gl.copies) {
            // Pixels are copied onto a window of one sample a pixel alone.
            GLint samples = 0;
            gl.getIntegerv(GL_SAMPLE_BUFFERS, &samples);
            gl.copies = samples == 0;
        }
        return gl;
    }
};

class Display final : public Window {
public:
    /// `driver` is the index of SDL's renderer, or -1 for the one that SDL chooses.
    Display(const std::string& title, Size pixels, Uint32 windowFlags, int driver, Uint32 rendererFlags,
            const std::optional<SurfaceAttributes>& attributes, std::span<std::byte> frameCopy = {});
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display() override;

    Size surfaceSize() const override;
    DecodedPicture decodePicture(const std::filesystem::path& file) override;
    PicturePtr renderText(const std::string& text, const Font& font, float wrapWidth) override;
    void draw(const Picture& picture, std::span<const Quad> quads, Color tint, Blending blending) override;
    void setClip(std::optional<Rect> pixels) override;
    void clear() override;
    void drawFrame(const std::function<void()>& paint) override;
    std::uint64_t frameNumber() const override { return frame_; }
    std::uint64_t keptFrame() const override { return beneath_; }
    void redrawOnly(std::span<const Rect> pixels, const Picture* beneath) override;
    PicturePtr drawToPicture(const std::function<void()>& paint, PicturePtr reused) override;
    void drawToFile(const std::function<void()>& paint, const std::filesystem::path& file, Size pixels,
                    Packing packing) override;
    void hide() override;

private:
    DecodedPicture prepare(Surface surface);
    void paintOver(Size pixels, const std::function<void()>& paint);
    /// The quad's corners on the target, in pixels from its top left.
    std::array<Point, 4> onTarget(const Quad& quad) const;
    /// Whether drawing the quads leaves nothing of what lay on the target before.
    bool coversTarget(std::span<const Quad> quads, Color tint, Blending blending) const;
    /// Copies the picture onto the window where the quad shows it there upright and pixel for pixel, untinted, as
    /// drawing it would; returns false where it does not or the renderer cannot.
    bool copyOntoWindow(const TexturePicture& picture, std::span<const Quad> quads, Color tint);
    /// Copies the parts of a picture of the window's size onto the same parts of the window, given from its bottom
    /// left; returns false where the renderer cannot.
    bool copyOntoWindow(const TexturePicture& picture, std::span<const SDL_Rect> parts);
    /// The texture's name in OpenGL, or 0.
    GLuint glName(const TexturePicture& picture);
    void copyFrame();
    /// Shows the frame drawn on the window.
    void present();
    /// Takes note of what the window system does to the window's pixels.
    static int watch(void* display, SDL_Event* event);
    /// Sets the renderer's clip to clip_, or takes it away.
    void scissor(bool on);
    /// Makes `texture` of the given size the target, drawn on as the window would be where the renderer allows, or
    /// returns false.
    bool target(SDL_Texture* texture, Size pixels);
    /// Makes the window the target again.
    void targetWindow();

    struct Aside;

    Subsystem video_{SDL_INIT_VIDEO};
    Handle<SDL_Window, SDL_DestroyWindow> window_;
    Handle<SDL_Renderer, SDL_DestroyRenderer> renderer_;
    Fonts fonts_;
    bool offscreen_;
    bool isSoftware_ = false;   ///< SDL's software renderer, which needs a few workarounds
    std::optional<GlCalls> gl_; ///< on the OpenGL renderer alone
    /// Whether a texture is drawn on exactly as the window is: on the software renderer, and on OpenGL with the flip in
    /// target(). Elsewhere, an edge through the centres of a row of pixels may land on the row beside.
    bool exactTargets_ = false;
    SDL_threadID mainThread_ = SDL_ThreadID();
    std::span<std::byte> frameCopy_;
    Transform canvasToPixels_;
    Size target_;               ///< the size of what is drawn on, in pixels
    bool clearPending_ = false; ///< the target is cleared before the first draw, unless that covers it opaque
    /// On the target, from its top left. Pixel-exact quads are cut to it, so that pieces of one picture clipped in
    /// turn are drawn together; the renderer's own clip, which parts every draw from the next, is kept for the rest.
    std::optional<SDL_Rect> clip_;
    bool scissored_ = false; ///< whether the renderer's clip is set, to clip_
    bool blended_ = false;   ///< whether the last draw blended
    std::vector<SDL_Vertex> vertices_;
    std::vector<PixelExact> exact_;
    GLuint copiedFrom_ = 0; ///< the framebuffer that pictures are copied from, once made

    // Frames kept on the surface: off the screen, where nothing takes them away, and in a window that shows parts of
    // them anew.
    std::optional<PartialPresent> partialPresent_;
    std::uint64_t frame_ = 0;   ///< the number of the frame under way or of the last
    std::uint64_t held_ = 0;    ///< the number of the frame that the surface holds between frames, or 0
    std::uint64_t beneath_ = 0; ///< while a frame is drawn, the number of the one that it draws over, or 0
    bool redrawsOnly_ = false;  ///< whether the frame under way draws only on redrawn_
    /// The size of the frames last shown by swapping the window's buffers, and how many were shown so in a row. A swap
    /// leaves the back buffer without a frame, and the driver gives it the window's new size only after the first
    /// swap or two at that size, so parts of frames are shown only after two.
    Size swappedSize_;
    int swapsAtSize_ = 0;
    std::vector<SDL_Rect> redrawn_; ///< from the bottom left
};

void request(const SurfaceAttributes& attributes) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attributes.multisampling);
}

Display::Display(const std::string& title, Size pixels, Uint32 windowFlags, int driver, Uint32 rendererFlags,
                 const std::optional<SurfaceAttributes>& attributes, std::span<std::byte> frameCopy)
    : offscreen_(windowFlags & SDL_WINDOW_HIDDEN), frameCopy_(frameCopy) {
    if (!offscreen_)
        sdl::requireVisibleDriver();
    if (attributes)
        request(*attributes);
    IMG_Init(IMG_INIT_PNG); // before two threads can both try to
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    window_.reset(
        checked(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 static_cast<int>(pixels.width), static_cast<int>(pixels.height), windowFlags)));
    renderer_.reset(checked(SDL_CreateRenderer(window_.get(), driver, rendererFlags)));
    SDL_RendererInfo info;
    isSoftware_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.flags & SDL_RENDERER_SOFTWARE;
    if (!isSoftware_ && std::string_view(info.name) == "opengl")
        gl_ = GlCalls::find();
    exactTargets_ = isSoftware_ || (gl_ && gl_->clipControl);
    if (gl_ && !offscreen_)
        partialPresent_ = PartialPresent::find(window_.get());
    if (partialPresent_)
        SDL_AddEventWatch(watch, this);
}

Display::~Display() {
    SDL_DelEventWatch(watch, this);
    if (copiedFrom_)
        gl_->deleteFramebuffers(1, &copiedFrom_);
}

Size Display::surfaceSize() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

DecodedPicture Display::decodePicture(const std::filesystem::path& file) {
    // SDL keeps an error text for each thread it has set one on, and lets go of it only on threads that it started.
    struct LettingGo {
        SDL_threadID mainThread;
        ~LettingGo() {
            if (SDL_ThreadID() != mainThread)
                SDL_TLSCleanup();
        }
    } lettingGo{mainThread_};
    return prepare(readPng(file));
}

PicturePtr Display::renderText(const std::string& text, const Font& font, float wrapWidth) {
    return prepare(fonts_.render(text, font, wrapWidth))();
}

DecodedPicture Display::prepare(Surface surface) {
    constexpr Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (surface->format->format != format)
        surface.reset(checked(SDL_ConvertSurfaceFormat(surface.get(), format, 0)));

    auto picture = std::make_shared<TexturePicture>();
    measure(*picture, {static_cast<const std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4});
    return [this, picture, pixels = std::shared_ptr<SDL_Surface>(std::move(surface))]() mutable {
        if (isSoftware_ && pixels->w > 0 && pixels->h > 0) {
            pixels = withMargin(*pixels);
            picture->margin = softwareMargin;
        }
        picture->texels = {static_cast<float>(pixels->w), static_cast<float>(pixels->h)};
        picture->texture.reset(
            checked(SDL_CreateTexture(renderer_.get(), format, SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h)));
        check(SDL_UpdateTexture(picture->texture.get(), nullptr, pixels->pixels, pixels->pitch));
        return picture;
    };
}

void Display::draw(const Picture& picture, std::span<const Quad> quads, Color tint, Blending blending) {
    const auto& texturePicture = static_cast<const TexturePicture&>(picture);
    const Size texels = texturePicture.texels;
    const float margin = texturePicture.margin;
    const auto vertex = [&](Point at, Point from) {
        return SDL_Vertex{{at.x, at.y},
                          {tint.red, tint.green, tint.blue, tint.alpha},
                          {(margin + from.x) / texels.width, (margin + picture.size.height - from.y) / texels.height}};
    };
    // Cut to the clip only if every quad can be.
    exact_.clear();
    bool cuts = clip_ && !isSoftware_;
    for (auto quad = quads.begin(); cuts && quad != quads.end(); ++quad) {
        const std::optional<PixelExact> exact = PixelExact::of(onTarget(*quad), *quad);
        cuts = exact.has_value();
        if (exact)
            exact_.push_back(*exact);
    }
    vertices_.clear();
    if (cuts) {
        const auto [x, y, width, height] = *clip_;
        for (const PixelExact& whole : exact_) {
            const float left = std::max(whole.left, static_cast<float>(x));
            const float top = std::max(whole.top, static_cast<float>(y));
            const float right = std::min(whole.right, static_cast<float>(x + width));
            const float bottom = std::min(whole.bottom, static_cast<float>(y + height));
            if (left >= right || top >= bottom)
                continue;
            const std::array<Point, 4> corners{Point{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            for (const int corner : {0, 1, 2, 0, 2, 3})
                vertices_.push_back(vertex(corners[corner], whole.pictureAt(corners[corner])));
        }
        if (vertices_.empty())
            return;
    } else {
        for (const Quad& quad : quads) {
            const std::array<Point, 4> at = onTarget(quad);
            for (const int corner : {0, 1, 2, 0, 2, 3})
                vertices_.push_back(vertex(at[corner], quad[corner].inPicture));
        }
    }
    scissor(clip_ && !cuts);
    const bool first = std::exchange(clearPending_, false);
    const bool covers = first && coversTarget(quads, tint, blending);
    if (first && !covers)
        SDL_RenderClear(renderer_.get());
    // A change of blending costs the renderer about as much as drawing a small picture, and an opaque pixel blended
    // over another is that pixel: so opaque pieces after one that blended blend too, but for a picture that covers
    // the target, which is shaded fastest unblended. The software renderer may leave a blended pixel a shade off.
    blended_ = blending == Blending::On || (blended_ && !covers && !isSoftware_);
    if (!covers || !copyOntoWindow(texturePicture, quads, tint)) {
        SDL_Texture* texture = texturePicture.texture.get();
        SDL_SetTextureBlendMode(texture, blended_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(renderer_.get(), texture, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
        if (covers && gl_)
            SDL_RenderFlush(renderer_.get());
    }
    // A picture that covers the target, copied or drawn, is on its way while the rest of the frame is set up.
    if (covers && gl_)
        gl_->flush();
}

bool Display::copyOntoWindow(const TexturePicture& picture, std::span<const Quad> quads, Color tint) {
    if (quads.size() != 1 || tint != white)
        return false;
    const std::optional<PixelExact> exact = PixelExact::of(onTarget(quads.front()), quads.front());
    if (!exact || exact->acrossX != 1 || exact->downY != -1 || exact->atTopLeft != Point{0, target_.height})
        return false;
    const SDL_Rect whole{0, 0, static_cast<int>(target_.width), static_cast<int>(target_.height)};
    return copyOntoWindow(picture, std::span(&whole, 1));
}

bool Display::copyOntoWindow(const TexturePicture& picture, std::span<const SDL_Rect> parts) {
    if (!gl_ || !gl_->copies || SDL_GetRenderTarget(renderer_.get()) || picture.margin != 0 ||
        picture.size != target_ || picture.texels != target_)
        return false;
    const GLuint name = glName(picture);
    if (!name)
        return false;
    // What waits in SDL's queue lies beneath.
    SDL_RenderFlush(renderer_.get());
    GLint reading = 0;
    gl_->getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    if (!copiedFrom_)
        gl_->genFramebuffers(1, &copiedFrom_);
    // Attached for the copy alone, since a texture let go of while attached would live on under a name given anew.
    gl_->bindFramebuffer(GL_READ_FRAMEBUFFER, copiedFrom_);
    gl_->framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const bool complete = gl_->checkFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // SDL may leave its clip set until its next draw.
        const GLboolean clipped = gl_->isEnabled(GL_SCISSOR_TEST);
        if (clipped)
            gl_->disable(GL_SCISSOR_TEST);
        // The texture's rows run top first, the window's bottom first.
        const auto height = static_cast<GLint>(target_.height);
        for (const auto& [x, y, width, partHeight] : parts)
            gl_->blitFramebuffer(x, height - y, x + width, height - y - partHeight, x, y, x + width, y + partHeight,
                                 GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (clipped)
            gl_->enable(GL_SCISSOR_TEST);
    } else {
        picture.glName = 0;
    }
    gl_->framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl_->bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
    return complete;
}

GLuint Display::glName(const TexturePicture& picture) {
    if (!picture.glName) {
        // SDL binds the texture for its caller; where that is not a plain two-dimensional texture, it is not copied.
        GLint name = 0;
        if (SDL_GL_BindTexture(picture.texture.get(), nullptr, nullptr) == 0) {
            if (gl_->isEnabled(GL_TEXTURE_2D))
                gl_->getIntegerv(GL_TEXTURE_BINDING_2D, &name);
            SDL_GL_UnbindTexture(picture.texture.get());
        }
        picture.glName = static_cast<GLuint>(name);
    }
    return *picture.glName;
}

void Display::setClip(std::optional<Rect> pixels) {
    scissor(false);
    clip_.reset();
    if (pixels) {
        const auto left = static_cast<int>(std::lround(pixels->left));
        const auto top = static_cast<int>(std::lround(target_.height - pixels->top));
        clip_ = SDL_Rect{left, top, static_cast<int>(std::lround(pixels->right)) - left,
                         static_cast<int>(std::lround(target_.height - pixels->bottom)) - top};
    }
}

void Display::scissor(bool on) {
    if (on != scissored_)
        check(SDL_RenderSetClipRect(renderer_.get(), on ? &*clip_ : nullptr));
    scissored_ = on;
}

bool Display::target(SDL_Texture* texture, Size pixels) {
    if (SDL_SetRenderTarget(renderer_.get(), texture) != 0)
        return false;
    if (!gl_ || !gl_->clipControl)
        return true;
    // SDL's OpenGL renderer draws on a texture upside down against OpenGL's window, so as to leave its rows top first:
    // each vertex lands on the very same point, but the rasteriser takes an edge through the centres of a row of
    // pixels to the side that its rule gives for the bottom edge where it would take the top. Turned over once more,
    // by the window's projection and the upper-left origin that the rasteriser knows as its own, the texture is drawn
    // on as the window is, its points computed just the same and its rows still top first. The renderer sets its
    // projection at the first draw after a change of target and then leaves it.
    SDL_RenderDrawPoint(renderer_.get(), -1, -1);
    SDL_RenderFlush(renderer_.get());
    gl_->matrixMode(GL_PROJECTION);
    gl_->loadIdentity();
    gl_->ortho(0, pixels.width, pixels.height, 0, 0, 1);
    gl_->matrixMode(GL_MODELVIEW);
    gl_->clipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    return true;
}

void Display::targetWindow() {
    SDL_SetRenderTarget(renderer_.get(), nullptr); // which first draws what waits for the texture
    if (gl_ && gl_->clipControl)
        gl_->clipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

void Display::clear() {
    clearPending_ = false;
    if (!clip_)
        return check(SDL_RenderClear(renderer_.get()));
    // Clearing would leave the clip aside.
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
    check(SDL_RenderFillRect(renderer_.get(), &*clip_));
}

void Display::paintOver(Size pixels, const std::function<void()>& paint) {
    canvasToPixels_ =
        Transform::of({0, pixels.height}, 0, pixels.width / canvasSize.width, -pixels.height / canvasSize.height);
    target_ = pixels;
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    clearPending_ = true;
    blended_ = false;
    paint();
    if (std::exchange(clearPending_, false))
        SDL_RenderClear(renderer_.get());
}

std::array<Point, 4> Display::onTarget(const Quad& quad) const {
    std::array<Point, 4> at;
    std::ranges::transform(quad, at.begin(), [&](const Corner& corner) { return canvasToPixels_(corner.onCanvas); });
    return at;
}

bool Display::coversTarget(std::span<const Quad> quads, Color tint, Blending blending) const {
    // The software renderer may leave an edge a pixel short.
    if (isSoftware_ || clip_ || blending != Blending::Off || tint.alpha != 255)
        return false;
    return std::ranges::any_of(quads, [&](const Quad& quad) {
        const std::array<Point, 4> at = onTarget(quad);
        const bool upright = (at[0].x == at[1].x && at[1].y == at[2].y && at[2].x == at[3].x && at[3].y == at[0].y) ||
                             (at[0].y == at[1].y && at[1].x == at[2].x && at[2].y == at[3].y && at[3].x == at[0].x);
        const auto [left, right] = std::minmax({at[0].x, at[2].x});
        const auto [bottom, top] = std::minmax({at[0].y, at[2].y});
        // Every pixel's centre lies inside.
        constexpr float inset = 0.25f;
        return upright && left <= inset && bottom <= inset && right >= target_.width - inset &&
               top >= target_.height - inset;
    });
}

void Display::drawFrame(const std::function<void()>& paint) {
    const Size pixels = surfaceSize();
    beneath_ = held_ && pixels == target_ ? held_ : 0;
    held_ = 0;
    redrawsOnly_ = false;
    ++frame_;
    struct Ending {
        Display& display;
        ~Ending() { display.beneath_ = 0; }
    } ending{*this};
    paintOver(pixels, paint);
    if (!frameCopy_.empty())
        copyFrame();
    present();
}

void Display::redrawOnly(std::span<const Rect> pixels, const Picture* beneath) {
    redrawsOnly_ = true;
    clearPending_ = false;
    redrawn_.clear();
    for (const Rect& part : pixels) {
        const auto left = static_cast<int>(std::lround(part.left));
        const auto bottom = static_cast<int>(std::lround(part.bottom));
        redrawn_.push_back({left, bottom, static_cast<int>(std::lround(part.right)) - left,
                            static_cast<int>(std::lround(part.top)) - bottom});
    }
    if (pixels.empty())
        return;
    if (beneath && copyOntoWindow(static_cast<const TexturePicture&>(*beneath), redrawn_)) {
        gl_->flush();
        return;
    }
    for (const Rect& part : pixels) {
        setClip(part);
        if (beneath) {
            const auto [width, height] = beneath->size;
            drawPicture(*beneath, Transform::of({}, 0, canvasSize.width / width, canvasSize.height / height), white);
        } else {
            clear();
        }
    }
    setClip(std::nullopt);
    // What lies beneath is on its way while the rest of the frame is set up.
    SDL_RenderFlush(renderer_.get());
    if (gl_)
        gl_->flush();
}

void Display::present() {
    if (partialPresent_ && target_ == swappedSize_ && swapsAtSize_ >= 2) {
        SDL_RenderFlush(renderer_.get());
        const SDL_Rect whole{0, 0, static_cast<int>(target_.width), static_cast<int>(target_.height)};
        partialPresent_->show(redrawsOnly_ ? std::span<const SDL_Rect>(redrawn_) : std::span(&whole, 1));
        held_ = frame_;
    } else if (!offscreen_) {
        SDL_RenderPresent(renderer_.get());
        swapsAtSize_ = target_ == swappedSize_ ? swapsAtSize_ + 1 : 1;
        swappedSize_ = target_;
    } else {
        held_ = frame_;
        if (frameCopy_.empty()) {
            // Reading a pixel back makes the driver finish the frame.
            const SDL_Rect corner{0, 0, 1, 1};
            Uint32 pixel = 0;
            SDL_RenderReadPixels(renderer_.get(), &corner, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
        }
    }
}

int Display::watch(void* display, SDL_Event* event) {
    auto& self = *static_cast<Display*>(display);
    if (event->type != SDL_WINDOWEVENT || event->window.windowID != SDL_GetWindowID(self.window_.get()))
        return 0;
    // Being moved, entered or focused leaves the window's pixels alone. Anything else, such as being uncovered, shown
    // again or resized, may have taken them away.
    static constexpr std::array harmless{SDL_WINDOWEVENT_MOVED,      SDL_WINDOWEVENT_ENTER,
                                         SDL_WINDOWEVENT_LEAVE,      SDL_WINDOWEVENT_FOCUS_GAINED,
                                         SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_TAKE_FOCUS};
    if (std::ranges::find(harmless, event->window.event) == harmless.end())
        self.held_ = 0;
    return 0;
}

/// Sets the frame under way aside while a picture is drawn, and takes it up again with the window as the target, also
/// when drawing throws. The picture starts with no clip.
struct Display::Aside {
    explicit Aside(Display& display)
        : display(display),
          frame(display.canvasToPixels_, display.target_, display.clearPending_, display.clip_, display.scissored_) {
        display.scissor(false);
        display.clip_.reset();
    }
    ~Aside() {
        display.targetWindow();
        std::tie(display.canvasToPixels_, display.target_, display.clearPending_, display.clip_, display.scissored_) =
            frame;
        if (display.scissored_)
            SDL_RenderSetClipRect(display.renderer_.get(), &*display.clip_);
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    Display& display;
    std::tuple<Transform, Size, bool, std::optional<SDL_Rect>, bool> frame;
};

/// The frame may have more pixels than the window points, on a screen of high density.
void Display::copyFrame() {
    const Size pixels = surfaceSize();
    const auto rowBytes = 4 * static_cast<std::size_t>(pixels.width);
    if (frameCopy_.size() < rowBytes * static_cast<std::size_t>(pixels.height))
        throw std::runtime_error(
            formatted("a frame of %.0f x %.0f pixels is more than its copy holds", pixels.width, pixels.height));
    check(SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, frameCopy_.data(),
                               static_cast<int>(rowBytes)));
}

PicturePtr Display::drawToPicture(const std::function<void()>& paint, PicturePtr reused) {
    // SDL's software renderer leaves tinted pictures out of what it draws into a texture, and elsewhere the merged
    // picture would not have the pixels of its pieces.
    if (isSoftware_ || !exactTargets_)
        return nullptr;
    const Size pixels = surfaceSize();
    auto picture = std::dynamic_pointer_cast<const TexturePicture>(std::move(reused));
    if (!picture || picture->size != pixels) {
        auto made = std::make_shared<TexturePicture>();
        made->size = made->texels = pixels;
        made->solidPatches = {Rect::of(pixels)};
        made->texture.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                              static_cast<int>(pixels.width), static_cast<int>(pixels.height)));
        if (!made->texture)
            return nullptr;
        // It is only ever drawn pixel for pixel.
        SDL_SetTextureScaleMode(made->texture.get(), SDL_ScaleModeNearest);
        picture = std::move(made);
    }
    const Aside aside(*this);
    if (!target(picture->texture.get(), pixels))
        return nullptr;
    paintOver(pixels, paint);
    return picture;
}

void Display::hide() {
    SDL_HideWindow(window_.get());
    SDL_PumpEvents(); // so that the window system hears of it while the game ends
}

void Display::drawToFile(const std::function<void()>& paint, const std::filesystem::path& file, Size pixels,
                         Packing packing) {
    const auto width = static_cast<int>(pixels.width);
    const auto height = static_cast<int>(pixels.height);
    const Surface copy(checked(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)));
    // Where a texture would not have the window's pixels, a picture of the window's size is drawn on the window
    // itself, which the next frame draws over.
    Texture texture;
    if (exactTargets_ || pixels != surfaceSize())
        texture.reset(checked(
            SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height)));
    {
        const Aside aside(*this);
        if (texture && !target(texture.get(), pixels))
            throw std::runtime_error(SDL_GetError());
        if (!texture)
            held_ = 0;
        paintOver(pixels, paint);
        check(SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, copy->pixels, copy->pitch));
    }
    writePng(*copy, file, packing);
}

/// The index of SDL's renderer of that name, or -1 where none is named.
int driverNamed(std::string_view renderer) {
    if (renderer.empty())
        return -1;
    for (int index = 0; index < SDL_GetNumRenderDrivers(); ++index) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(index, &info) == 0 && info.name == renderer)
            return index;
    }
    throw std::runtime_error("SDL has no renderer " + std::string(renderer));
}

} // namespace

/// With no display to connect to, SDL quietly falls back on a driver that shows nothing.
void requireVisibleDriver() {
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy")
        throw std::runtime_error("there is no display");
}

std::unique_ptr<Window> openWindow(const Application& application, Size pixels, std::span<std::byte> frameCopy) {
    const Uint32 resizable = frameCopy.empty() ? SDL_WINDOW_RESIZABLE : 0;
    return std::make_unique<Display>(application.viewName(), pixels, resizable | SDL_WINDOW_ALLOW_HIGHDPI, -1, 0,
                                     application.surfaceAttributes(), frameCopy);
}

std::unique_ptr<Graphics> openOffscreen(Size pixels, Quality quality, std::span<std::byte> frameCopy,
                                        std::string_view renderer) {
    const bool best = quality == Quality::Best;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, best ? "offscreen" : "dummy", SDL_HINT_OVERRIDE);
    return std::make_unique<Display>("", pixels, SDL_WINDOW_HIDDEN, driverNamed(renderer),
                                     best ? 0 : SDL_RENDERER_SOFTWARE, std::nullopt, frameCopy);
}

} // namespace lumora::sdl
