/*
 * Pauses the engine, shows the level's target over the scene, and lets Start resume it. The
 * figures are fixed on construction, so CustomerTarget must be set before openOver is called.
 */
#include "shell/target_popup.h"

#include "engine/label.h"
#include "shell/game_state.h"
#include "shell/lettering.h"

namespace lumora {
namespace {

constexpr const char* backdropImage = "Exit_Black_Screen.png";
constexpr const char* frameImage = "new_target_popup.png";

} // namespace

void Traget_Scene::prefetch() {
    engine().assets().prefetchPicture(backdropImage);
    engine().assets().prefetchPicture(frameImage);
}

void Traget_Scene::openOver(Scene& level) {
    engine().pause();
    level.add<Traget_Scene>({0, 0, drawingOrder});
}

Traget_Scene::Traget_Scene() {
    addOnTop<Button>(canvasCentre, backdropImage);
    addOnTop<Button>({512, 500}, frameImage);
    addOnTop<Button>({512, 300}, "target_start_btn.png", when(TouchPhase::Began, [this] { Yes_touchEvent(); }));
    addOnTop<Label>({530, 520}, std::to_string(game.CustomerTarget), roundedFont(50));
    // With 5 customers and 30 coins each this shows 150.
    addOnTop<Label>({530, 415}, std::to_string(game.CustomerTarget * levelCoinsPerCustomer), roundedFont(50));
}

void Traget_Scene::Yes_touchEvent() {
    engine().resume();
    // The pop-up is not removed but moved far off the canvas, so it stays a child of the level.
    setPosition({20000, 20000});
}

} // namespace lumora
