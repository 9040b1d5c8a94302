#include "board/play.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "board/game.h"

namespace {

constexpr play_params_t SPECIFIED_PLAY = {
    .quiet_history_divisor = 0,
    .quiet_history_span = 0,
    .lmr_table = false,
    .lmr_base_x100 = 0,
    .lmr_divisor_x100 = 0,
    .lmp_depth = 0,
    .lmp_base = 0,
    .futility_depth = 0,
    .futility_margin = 0,
    .rfp_depth = 0,
    .rfp_margin = 0,
    .null_base = 3,
    .null_deep_depth = 6,
    .null_divisor = 0,
    .q_futility_margin = 500,
    .q_delta_margin = 500,
    .bare_king_material_once = false,
    .mop_up_distance = 0,
    .mop_up_lead = 0,
    .mop_up_far_rank = 0,
    .one_colour_draw = false,
    .leaper_pair_draw = false,
    .value_letters = nullptr,
    .value_changes = {},
    .singular_depth = 0,
    .singular_margin = 0,
    .improving = false,
};

constexpr play_params_t TUNED_PLAY = {
    .quiet_history_divisor = 16,
    .quiet_history_span = 600,
    .lmr_table = true,
    .lmr_base_x100 = 75,
    .lmr_divisor_x100 = 225,
    .lmp_depth = 3,
    .lmp_base = 3,
    .futility_depth = 3,
    .futility_margin = 120,
    .rfp_depth = 3,
    .rfp_margin = 120,
    .null_base = 3,
    .null_deep_depth = 6,
    .null_divisor = 0,
    .q_futility_margin = 500,
    .q_delta_margin = 500,
    .bare_king_material_once = false,
    .mop_up_distance = 0,
    .mop_up_lead = 0,
    .mop_up_far_rank = 0,
    .one_colour_draw = false,
    .leaper_pair_draw = false,
    .value_letters = nullptr,
    .value_changes = {},
    .singular_depth = 0,
    .singular_margin = 0,
    .improving = true,
};

// The tuned play in xiangqi and on Capablanca's board: its own numbers, but a stand-pat of the
// quiescence search far below alpha is returned only 1000 below it, so that the captures of the
// chariot and cannon, or of the archbishop, chancellor and queen, are still searched where the
// side is far behind. Games in xiangqi and in Capablanca chess each chose it.
constexpr play_params_t tuned_wide_stand_pat() {
    play_params_t p = TUNED_PLAY;
    p.q_futility_margin = 1000;
    return p;
}

constexpr play_params_t TUNED_WIDE_STAND_PAT = tuned_wide_stand_pat();

// The tuned play in xiangqi: the wide stand-pat, and the singular extension of a hash move that
// no other move comes within 2 a ply of, from depth 6 on.
constexpr play_params_t tuned_xiangqi() {
    play_params_t p = TUNED_WIDE_STAND_PAT;
    p.singular_depth = 6;
    p.singular_margin = 2;
    return p;
}

constexpr play_params_t TUNED_XIANGQI = tuned_xiangqi();

// The tuned play in courier's kind, where a won ending is mated with short-stepping pieces: the
// pieces come to the lone king, and a side well ahead against a king without pawns already drives
// it to the edge.
constexpr play_params_t tuned_courier() {
    play_params_t p = TUNED_PLAY;
    p.mop_up_distance = 6;
    p.mop_up_lead = 250;
    p.one_colour_draw = true;
    p.leaper_pair_draw = true;
    return p;
}

constexpr play_params_t TUNED_COURIER = tuned_courier();

// The tuned play in makruk's kind: courier's mop-up, and the lone king is driven to the far rank,
// where the khon mates it.
constexpr play_params_t tuned_makruk() {
    play_params_t p = TUNED_COURIER;
    p.mop_up_far_rank = 12;
    return p;
}

constexpr play_params_t TUNED_MAKRUK = tuned_makruk();

// The tuned play in shatranj's kind: the alfil, which reaches but 8 squares, counts 130 in the
// evaluation instead of 200, below the ferz.
constexpr play_params_t tuned_shatranj() {
    play_params_t p = TUNED_PLAY;
    p.value_letters = "E";
    p.value_changes[0] = -70;
    return p;
}

constexpr play_params_t TUNED_SHATRANJ = tuned_shatranj();

play_t selected = play_t::tuned;
play_variant_t selected_variant = play_variant_t::general;

constexpr int LMR_SIZE = 64;
int8_t lmr_plies[LMR_SIZE][LMR_SIZE];

void fill_reductions(const play_params_t &p) {
    for (int d = 0; d < LMR_SIZE; d++)
        for (int n = 0; n < LMR_SIZE; n++) {
            double r = 0;
            if (p.lmr_table && d > 0 && n > 0)
                r = (p.lmr_base_x100 + 100.0 * std::log(d) * std::log(n) * 100.0 / p.lmr_divisor_x100) /
                    100.0;
            lmr_plies[d][n] = static_cast<int8_t>(std::clamp(static_cast<int>(r), 0, 40));
        }
}

// The numbers of the selected play for the selected kind of variant, their reductions filled: the
// engine's numbers from its start (the tuned play's for every other variant) and after each choice.
play_params_t selected_numbers() {
    const play_params_t &p = play_numbers(selected, selected_variant);
    fill_reductions(p);
    return p;
}

} // namespace

play_params_t play_params = selected_numbers();

play_variant_t play_variant(const game_t &game) {
    if (game.board.rule_flags & RULE_TABOO) return play_variant_t::xiangqi;
    // The board is the one of the game last built, the only one that can be played.
    if (geometry.board_files == 10 && geometry.board_ranks == 8) return play_variant_t::capablanca;
    const piece_table_t &pt = *game.board.pieces;
    int strongest = 0;
    for (int n = 0; n < pt.piece_count; n++)
        if (!(pt.piece_flags[n] & PF_ROYAL)) strongest = std::max<int>(strongest, pt.piece_value[n]);
    const bool board_8x8 = geometry.board_files == 8 && geometry.board_ranks == 8;
    // Shatranj's kind: the board of 8 by 8, no piece above the rook and a bare king lost.
    if (game.loneking_score != 0 && strongest > 0 && strongest <= 500 && board_8x8)
        return play_variant_t::shatranj;
    // Makruk's kind: the board of 8 by 8, no piece above the rook and a bare king not lost;
    // courier's kind: the same on a board of another size.
    if (game.loneking_score == 0 && strongest > 0 && strongest <= 500)
        return board_8x8 ? play_variant_t::makruk : play_variant_t::courier;
    return play_variant_t::general;
}

const play_params_t &play_numbers(play_t play, play_variant_t variant) {
    if (play == play_t::specified) return SPECIFIED_PLAY;
    switch (variant) {
    case play_variant_t::xiangqi:
        return TUNED_XIANGQI;
    case play_variant_t::capablanca:
        return TUNED_WIDE_STAND_PAT;
    case play_variant_t::makruk:
        return TUNED_MAKRUK;
    case play_variant_t::courier:
        return TUNED_COURIER;
    case play_variant_t::shatranj:
        return TUNED_SHATRANJ;
    default:
        return TUNED_PLAY;
    }
}

void select_play(play_t play) {
    selected = play;
    play_params = selected_numbers();
}

void select_play_variant(play_variant_t variant) {
    if (variant == selected_variant) return;
    selected_variant = variant;
    play_params = selected_numbers();
}

play_t current_play() { return selected; }

int late_move_reduction(int depth, int number) {
    return lmr_plies[std::clamp(depth, 0, LMR_SIZE - 1)][std::clamp(number, 0, LMR_SIZE - 1)];
}

const char *play_name(play_t play) { return play == play_t::tuned ? "tuned" : "specified"; }

bool parse_play(const char *text, play_t &play) {
    if (std::strcmp(text, "specified") == 0)
        play = play_t::specified;
    else if (std::strcmp(text, "tuned") == 0)
        play = play_t::tuned;
    else
        return false;
    return true;
}
