/*
 * Hands the command line to run_game and returns its exit code.
 */
#include "app/game_main.h"

int main(int argc, char** argv) {
    return app::run_game(argc, argv);
}
