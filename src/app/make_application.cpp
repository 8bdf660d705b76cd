/*
 * Names the function that creates each area's scene and builds the shell with them. Functions are
 * handed over, not scenes, so no scene is created here.
 */
#include "app/make_application.h"

#include "levels/cafe/cafe.h"
#include "levels/clinic/clinic.h"
#include "levels/mall/mall.h"
#include "levels/pool/pool.h"
#include "levels/snackbar/snack_bar.h"
#include "levels/tutorial/tutorial.h"
#include "shell/lumora_application.h"

namespace lumora {

std::unique_ptr<Application> makeApplication() {
    return std::make_unique<LumoraApplication>(LevelScenes{
        .pool = PlayArea::createScene,
        .snackBar = FoodView1::createScene,
        .clinic = Treatment_View::createScene,
        .mall = ShopingMall_View::createScene,
        .cafe = FoodView2::createScene,
        .tutorial = DemoScreen::createScene,
    });
}

} // namespace lumora
