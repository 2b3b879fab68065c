/*
 * Collects event names as compile-time text constants, together with an array that lists them for
 * code that has to walk through the whole set. Each constant's text is spelled like its
 * identifier, so a search for a logged name leads straight to its declaration. The views point at
 * string literals, which live as long as the program, so they can be kept without copying.
 */
#pragma once
// The game's own analytics event names, sent by the level, play and user-data events.

#include <array>
#include <string_view>

namespace game {

// A new name has to be added twice, as a constant and in All, and the array size raised with it.
// Too small a size does not compile; too large a size does, and leaves an empty name at the end of
// the array.
struct Dots_Game {
    static constexpr std::string_view G_B = "G_B";
    static constexpr std::string_view G_P = "G_P";
    static constexpr std::string_view G_R = "G_R";
    static constexpr std::string_view G_L = "G_L";
    static constexpr std::string_view P_O = "P_O";
    static constexpr std::string_view S_G = "S_G";
    static constexpr std::string_view R_O = "R_O";
    static constexpr std::string_view R_C = "R_C";
    static constexpr std::string_view N_O = "N_O";
    static constexpr std::string_view N_C = "N_C";
    static constexpr std::string_view P_C = "P_C";
    static constexpr std::string_view P_T = "P_T";
    static constexpr std::string_view T_U = "T_U";
    static constexpr std::string_view D_B = "D_B";
    static constexpr std::string_view R_A_P = "R_A_P";
    static constexpr std::string_view R_A_O = "R_A_O";
    static constexpr std::string_view H_C_C = "H_C_C";
    static constexpr std::string_view H_T_C = "H_T_C";
    static constexpr std::string_view S_S = "S_S";
    static constexpr std::string_view C_E = "C_E";
    static constexpr std::string_view Q_C = "Q_C";
    static constexpr std::string_view N_O_G = "N_O_G";
    static constexpr std::string_view G_D = "G_D";
    static constexpr std::string_view level_go = "level_go";
    static constexpr std::string_view level_end = "level_end";
    static constexpr std::string_view coins_use = "coins_use";
    static constexpr std::string_view coins_receive = "coins_receive";
    // Declaration order matters here, because All promises the same order.
    static constexpr std::string_view G_M = "G_M";
    static constexpr std::string_view B_P_B_C = "B_P_B_C";
    static constexpr std::string_view B_P_P_C = "B_P_P_C";
    static constexpr std::string_view B_P_C = "B_P_C";
    static constexpr std::string_view B_C_O_I = "B_C_O_I";

    // Every name, in the order above.
    static constexpr std::array<std::string_view, 32> All = {
        G_B,       G_P,       G_R,           G_L, P_O,     S_G,     R_O,   R_C,
        N_O,       N_C,       P_C,           P_T, T_U,     D_B,     R_A_P, R_A_O,
        H_C_C,     H_T_C,     S_S,           C_E, Q_C,     N_O_G,   G_D,   level_go,
        level_end, coins_use, coins_receive, G_M, B_P_B_C, B_P_P_C, B_P_C, B_C_O_I,
    };
};

}  // namespace game
