/*
 * Reads particle recipes from XML property lists and flies the particles that they describe. Each
 * frame, update() emits what is owed, ages the particles and drops those whose life is over. A
 * particle keeps only its starting values and its age, from which pixelsToNode() places it for
 * both ownBox() and draw(). Only restart() turns emission on, and only with a picture, so no
 * particle ever meets a null picture_.
 */
#include "engine/particles.h"

#include "engine/engine.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace lumora {
namespace {

constexpr std::size_t mostParticles = 2000;

/// Not as_float, which follows the locale that a host may have set, and then stops at a decimal point.
float parseNumber(const std::string& text) {
    // Empty text leaves the 0, and so does a key that parse() does not find.
    float number = 0;
    std::istringstream(text) >> number;
    return number;
}

Color parseColor(const std::string& text) {
    if (text.size() != 9 || text[0] != '#')
        throw std::runtime_error("a colour is not written as #RRGGBBAA");
    // `at` is the place of a pair's first digit: "#FF800040" gives 255, 128, 0 and 64.
    const auto byte = [&](int at) { return static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)); };
    return {byte(1), byte(3), byte(5), byte(7)};
}

Color mixed(Color from, Color to, float share) {
    const auto mix = [share](float a, float b) { return static_cast<std::uint8_t>(blend(a, b, share)); };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue), mix(from.alpha, to.alpha)};
}

} // namespace

ParticleRecipe ParticleRecipe::parse(std::istream& text) {
    pugi::xml_document document;
    if (const auto result = document.load(text); !result)
        throw std::runtime_error(result.description());

    // Each key's value is the element after it. A text without a plist or dict yields no keys and
    // is refused for want of a picture.
    std::map<std::string, pugi::xml_text> values;
    for (const pugi::xml_node key : document.child("plist").child("dict").children("key"))
        values[key.text().as_string()] = key.next_sibling().text();
    if (!values["picture"])
        throw std::runtime_error("it names no picture");

    const auto number = [&](const std::string& key) { return parseNumber(values[key].as_string()); };
    const auto varied = [&](const std::string& key) { return Varied{number(key), number(key + "Spread")}; };
    return {.picture = values["picture"].as_string(),
            .duration = number("duration"),
            .rate = number("rate"),
            .startSpread = {number("xSpread"), number("ySpread")},
            .gravity = {number("gravityX"), number("gravityY")},
            .life = varied("life"),
            .direction = varied("direction"),
            .speed = varied("speed"),
            .spin = varied("spin"),
            .startSize = {number("startSize"), number("sizeSpread")},
            .endSize = number("endSize"),
            .startColor = parseColor(values["startColor"].as_string("#FFFFFFFF")),
            .endColor = parseColor(values["endColor"].as_string("#FFFFFF00"))};
}

ParticleSystem::ParticleSystem(std::string_view file) : file_(file) {
    if (auto recipe = engine().assets().particles(file_)) {
        recipe_ = std::move(*recipe);
        picture_ = engine().assets().picture(recipe_.picture);
    }
    eachFrame([this](Seconds elapsed) { update(elapsed); });
}

// random_ is not seeded again, so a second run goes on in its sequence.
void ParticleSystem::restart() {
    particles_.clear();
    emitting_ = picture_ != nullptr;
    emittedFor_ = 0;
    owed_ = 0;
}

void ParticleSystem::update(Seconds elapsed) {
    if (emitting_) {
        // The fraction is carried over: at a rate of 50 and 60 frames a second, the first frame
        // owes 0.83 and emits none, the second owes 1.67, emits one and keeps 0.67.
        owed_ += recipe_.rate * elapsed;
        for (; owed_ >= 1 && particles_.size() < mostParticles; --owed_)
            emit();
        emittedFor_ += elapsed;
        // Checked after emitting, so a duration of 0 still emits during one update.
        emitting_ = recipe_.duration < 0 || emittedFor_ < recipe_.duration;
    }
    for (Particle& particle : particles_)
        particle.age += static_cast<float>(elapsed);
    // This also drops a particle whose life came out as 0 or less before anything shows it, so age
    // / life stays below 1 and never divides by 0.
    std::erase_if(particles_, [](const Particle& particle) { return particle.age >= particle.life; });
}

void ParticleSystem::emit() {
    const auto pick = [this](ParticleRecipe::Varied value) { return random_.around(value.middle, value.spread); };
    // A direction of 0 flies along y, and 90 along x. One pick more or less here shifts all later
    // numbers from the seed.
    const float heading = radians(pick(recipe_.direction));
    particles_.push_back({.start = {pick({0, recipe_.startSpread.x}), pick({0, recipe_.startSpread.y})},
                          .velocity = Point{std::sin(heading), std::cos(heading)} * pick(recipe_.speed),
                          .spin = pick(recipe_.spin),
                          .startSize = std::max(0.0f, pick(recipe_.startSize)),
                          .life = pick(recipe_.life),
                          .age = 0});
}

// The place follows from the age alone, so the frame rate does not bend the path: a velocity of
// 100 and a gravity of -50 give 200 - 100 = 100 at age 2.
Transform ParticleSystem::pixelsToNode(const Particle& particle) const {
    const float age = particle.age;
    const Point at = particle.start + particle.velocity * age + recipe_.gravity * (age * age / 2);
    const float scale = blend(particle.startSize, recipe_.endSize, age / particle.life) / picture_->size.width;
    // The rightmost transform applies first: it brings the centre to the origin, so the picture
    // turns and scales about its middle.
    return Transform::of(at, particle.spin * age, scale, scale) * Transform::of(Rect::of(picture_->size).centre() * -1);
}

// Scene::gatherShown() leaves out a node whose box misses the canvas, so this has to cover every
// particle.
Rect ParticleSystem::ownBox() const {
    Rect box;
    for (const Particle& particle : particles_)
        box = box.united(pixelsToNode(particle)(Rect::of(picture_->size)));
    return box;
}

void ParticleSystem::draw(Graphics& graphics, const Transform& toScreen) const {
    for (const Particle& particle : particles_) {
        const Quad quad = quadOf(Rect::of(picture_->size), toScreen * pixelsToNode(particle));
        const Color tint = mixed(recipe_.startColor, recipe_.endColor, particle.age / particle.life);
        graphics.draw(*picture_, {&quad, 1}, tint, Blending::On);
    }
}

} // namespace lumora
