/*
 * Speaks the tutorial's lines and shows them on one of two cards. Opening a line plays its sounds,
 * replaces the caption, grows the card and, after a delay, marks the matching buttons as ready.
 * answerAt() consults that mark, and close() clears it and shrinks both cards.
 */
#include "levels/tutorial/narrator.h"

#include "engine/engine.h"
#include "engine/label.h"
#include "shell/lettering.h"

#include <algorithm>

namespace lumora {
namespace {

using enum Narrator::Line;

struct Caption {
    const char* text;
    Point at; ///< the centre of its frame, on the card
    float width;
    float fontSize = 30;
};

// waitsForContinue decides whether the Continue button fades in after the line; the other captions
// stay until the script moves on.
struct Speech {
    Narrator::Line line;
    const char* voice;
    Caption caption;
    bool waitsForContinue = false;
};

// Each Line except Silence needs an entry, because the lookup in TutorialPopupOpen() uses its
// result without a check for the end.
constexpr Speech speeches[]{
    {Offer, "DemoSound_1.mp3", {"I could give you a quick tutorial", {180, 36}, 300}},
    {Listen, "DemoSound_2.mp3", {"OK,listen carefully.", {183, 15}, 300}, true},
    {Smile,
     "DemoSound_3.mp3",
     {"When people come into the ship so serve them with a smile.", {170, 35}, 280, 21},
     true},
    {TakeTheOrder, "DemoSound_4.mp3", {"First we take the order...", {183, 28}, 280}},
    {HandItOver, "DemoSound_5.mp3", {"...next we hand it over.", {183, 28}, 280}},
    {Greeting, "DemoSound_6.mp3", {"Good day, how are you?", {183, 31}, 280}, true},
    {Payment, "DemoSound_7.mp3", {"Don't dorget payment...", {183, 31}, 280}},
    {TrayIsFull, "DemoSound_8.mp3", {"You Can't Add More Items. Please Delete", {180, 31}, 300}},
};

// Adds a label and removes nothing, so the old caption has to be cleared first.
void write(const Caption& caption, Sprite& card) {
    card.add<Label>(caption.at, caption.text, plainFont(caption.fontSize), Size{caption.width, 200}).setTint(black);
}

void resize(Sprite& card, float scale) {
    // A scaling still under way would otherwise compete with the new one.
    card.stopActions();
    card.run(scaleTo(Narrator::cardTime, scale));
}

} // namespace

Narrator::Narrator() {
    continue_.setOpacity(0);
    continue_.run(pulse(0.5, 0.9f, 0.8f));
    offerCard_.add<Sprite>({135, 37}, "DS_yes.png").run(pulse(0.5, 0.9f, 1));
    offerCard_.add<Sprite>({1218, 37}, "DS_no.png");
}

Sprite& Narrator::addCard(Point at) {
    Sprite& card = add<Sprite>(at, "DS_popup.png");
    card.setScale(0);
    return card;
}

// The sprite stays invisible and only lends its box to answerAt().
Sprite& Narrator::addButtonArea(Point at) {
    Sprite& area = add<Sprite>(at, "CloseNormal.png");
    area.setScale(2.5f);
    area.setVisible(false);
    return area;
}

void Narrator::TutorialPopupOpen(Line line) {
    // Recorded before the return, so Silence also replaces the last line.
    lastLine_ = line;
    audio().play("customer_orders.mp3");
    if (line == Silence)
        return;

    const Speech& speech = *std::ranges::find(speeches, line, &Speech::line);
    Sprite& card = line == Offer ? offerCard_ : captionCard_;
    audio().play(speech.voice);
    clearCaption();
    write(speech.caption, card);
    resize(card, 1);

    // Yes and No count once the card is open, after 0.2 seconds; Continue after 1.5 + 0.5 = 2.
    if (line == Offer)
        after(cardTime, [this] { ready_ = Ready::YesAndNo; });
    else if (speech.waitsForContinue)
        continue_.run(sequence(delay(1.5), fadeTo(0.5, 255), call([this] { ready_ = Ready::Continue; })));
}

void Narrator::close() {
    ready_ = Ready::Nothing;
    continue_.setOpacity(0);
    resize(offerCard_, 0);
    resize(captionCard_, 0);
}

std::optional<Narrator::Answer> Narrator::answerAt(Point point) const {
    // Should the two boxes overlap, Yes wins.
    if (ready_ == Ready::YesAndNo && yesArea_.box().contains(point))
        return Answer::Yes;
    if (ready_ == Ready::YesAndNo && noArea_.box().contains(point))
        return Answer::No;
    if (ready_ == Ready::Continue && continue_.box().contains(point))
        return Answer::Continue;
    return std::nullopt;
}

} // namespace lumora
