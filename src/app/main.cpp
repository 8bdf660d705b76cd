/*
 * Runs the game on the desktop and turns a standard exception into a message and a failing exit
 * code.
 */
#include "app/make_application.h"
#include "engine/sdl/desktop.h"

#include <cstdlib>
#include <iostream>

int main() {
    try {
        lumora::sdl::runOnDesktop(*lumora::makeApplication(), "lumora");
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "Lumora cannot run: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
