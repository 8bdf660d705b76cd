// A node that emits small pictures which fly, turn and fade, as a particle file describes (docs/formats.md).
#pragma once

#include "engine/graphics.h"
#include "engine/node.h"
#include "engine/random.h"

#include <istream>
#include <string>
#include <vector>

namespace lumora {

struct ParticleRecipe {
    struct Varied {
        float middle = 0;
        float spread = 0;
    };

    std::string picture;
    Seconds duration = 0; ///< negative for no end
    float rate = 0;
    Point startSpread;
    Point gravity;
    Varied life, direction, speed, spin, startSize;
    float endSize = 0;
    Color startColor, endColor;

    /// Throws if the text is malformed.
    static ParticleRecipe parse(std::istream& text);
};

class ParticleSystem : public Node {
public:
    /// Emits nothing until it is started.
    explicit ParticleSystem(std::string_view file);

    void restart();

    /// Ends the emission; the particles in the air live out their lives.
    void stop() { emitting_ = false; }

    Rect ownBox() const override;
    std::optional<Appearance> appearance() const override { return Appearance{"particles", file_}; }

private:
    struct Particle {
        Point start;
        Point velocity;
        float spin;
        float startSize;
        float life;
        float age;
    };

    void update(Seconds elapsed);
    void emit();
    void draw(Graphics& graphics, const Transform& toScreen) const override;
    Transform pixelsToNode(const Particle& particle) const;

    std::string file_;
    ParticleRecipe recipe_;
    PicturePtr picture_;
    Random random_{1}; ///< its own, so that how an effect looks never changes how a game goes
    std::vector<Particle> particles_;
    bool emitting_ = false;
    Seconds emittedFor_ = 0;
    double owed_ = 0;
};

} // namespace lumora
