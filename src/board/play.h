// The numbers of a play: what the search and the evaluation read that is a choice of strength,
// not a rule of the game. Quarn has two plays: the specified play (the default) and its tuned
// play. Both are one search and one evaluation; only these numbers differ.
#pragma once

enum class play_t { specified, tuned };

struct play_params_t {
    // Quiet moves below the killers and countermove: 0 orders them by their piece-square gain
    // alone; otherwise the quiet history (see search_memory_t) divided by this is added, kept
    // within +/- quiet_history_span.
    int quiet_history_divisor;
    int quiet_history_span;

    // Late-move reduction. lmr_table false: the fixed reductions (two plies for a late quiet
    // move, one for a capture, a promotion or a move in or out of check). True: a quiet move
    // loses lmr_base + ln(depth) * ln(move number) / lmr_divisor plies (hundredths), a capture
    // or promotion one ply at most.
    bool lmr_table;
    int lmr_base_x100;
    int lmr_divisor_x100;

    // Late-move pruning: at depth lmp_depth and below, out of check and outside the principal
    // line, the quiet moves after the first lmp_base + depth * depth are not searched. 0: none.
    int lmp_depth;
    int lmp_base;

    // Futility pruning on the evaluation: at depth futility_depth and below, a quiet move is not
    // searched when the node's evaluation + futility_margin * depth is at most alpha. 0: none.
    int futility_depth;
    int futility_margin;

    // Reverse futility: at depth rfp_depth and below, outside the principal line and out of
    // check, a node whose evaluation - rfp_margin * depth is at least beta returns it. 0: none.
    int rfp_depth;
    int rfp_margin;

    // Null move: R = null_base + 1 from depth null_deep_depth on + depth / null_divisor (0: no
    // growth by depth).
    int null_base;
    int null_deep_depth;
    int null_divisor;

    // Quiescence: a node out of check whose evaluation is more than q_futility_margin below alpha
    // returns it, and one whose best capture gain and q_delta_margin cannot reach alpha returns
    // that sum.
    int q_futility_margin;
    int q_delta_margin;

    // The bare-king ending adds the material balance to the material part, which holds it
    // already; the tuned play counts it once.
    bool bare_king_material_once;

    // Mop-up of a won ending. A lone king: each piece of the strong side but its pawns adds
    // mop_up_distance for each step it stands nearer the lone king, so that the short-stepping
    // pieces come close enough to mate. 0: only the kings are drawn together.
    int mop_up_distance;
    // A side at least mop_up_lead ahead in material against an opponent without pawns, each
    // with one king, drives the other king to the edge and its own king towards it as the lone
    // king's ending does. 0: none.
    int mop_up_lead;
    // A lone king: mop_up_far_rank for each rank it stands nearer the strong side's far rank,
    // where the pieces that step forward (makruk's khon) mate it. 0: none.
    int mop_up_far_rank;

    // A king with pieces that all see squares of one colour only, all on that colour, against a
    // lone king is a dead draw and scores 0 (where baring the king does not win).
    bool one_colour_draw;
    // So is a king with one short leaper or with most pairs of them (two mets, a khon alone); a few
    // other pairs only drive the lone king, their material counting nothing.
    bool leaper_pair_draw;

    // Piece values of the evaluation's own: the piece whose symbol is value_letters[i] counts
    // value_changes[i] more (or less) in the evaluation's material than its value, which the move
    // ordering and the exchanges keep. Null: none.
    const char *value_letters;
    int value_changes[4];

    // Singular extension: at depth singular_depth and above, a hash move whose table entry is a
    // lower bound or exact score at most 3 plies shallower is searched a ply deeper when no other
    // move reaches singular_margin times the depth below that score, in a search of half the
    // depth; where another move reaches it and that is at least beta, the node returns it. 0: none.
    int singular_depth;
    int singular_margin;
    // Every node out of check is evaluated, and a node whose evaluation is above that of its
    // grandparent (improving) prunes later: reverse futility takes a ply less of margin where
    // the node is improving, late-move pruning keeps half as many quiet moves where it is not,
    // and a late quiet move is reduced a ply more where it is not.
    bool improving;
};

// The kinds of variant for which a play may hold numbers of its own: xiangqi (told by its rule
// that the kings may not face each other), the variants of Capablanca's board of 10 files and 8
// ranks (Capablanca chess, Gothic, Janus), the variants of makruk's kind, on a board of 8 by 8
// whose strongest piece is a rook and whose bare king is not lost (makruk, sittuyin), those of
// courier's kind, the same on a board of another size (courier), those of shatranj's kind, on a
// board of 8 by 8 whose strongest piece is a rook and whose bare king loses (shatranj), and every
// other variant.
enum class play_variant_t { general, xiangqi, capablanca, makruk, courier, shatranj };

struct game_t;
play_variant_t play_variant(const game_t &game);

// The numbers of each play, for a kind of variant.
const play_params_t &play_numbers(play_t play, play_variant_t variant = play_variant_t::general);

// The current play's numbers for the variant searched, read by the search and the evaluation; set
// by select_play and select_play_variant between searches only.
extern play_params_t play_params;

void select_play(play_t play);
// Takes the current play's numbers for a kind of variant; the search calls it before it starts.
void select_play_variant(play_variant_t variant);

// The table late-move reduction of the current play, in plies, for a quiet move at depth and move
// number (from 1); both are capped at 63.
int late_move_reduction(int depth, int number);
play_t current_play();

// "specified" or "tuned"; parse_play is false for any other text.
const char *play_name(play_t play);
bool parse_play(const char *text, play_t &play);
