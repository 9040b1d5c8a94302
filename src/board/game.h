// The position (board_t) and the whole state of one game (game_t): piece table, rules, history,
// derived evaluation data, search memory, clocks, callbacks and texts. The front end owns one game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/geometry.h"
#include "board/move.h"

constexpr int MAX_PIECE_TYPES = 16;
constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Scores shared by the rules and the search.
constexpr int MATE = 16000;
constexpr int SCORE_LOSS = -16000;
constexpr int SCORE_WIN = 16000;
constexpr int SCORE_DRAW = 0;
constexpr int SCORE_ILLEGAL = -16001;
constexpr int SCORE_BARE_KING = 16001;
constexpr int SCORE_ILLEGAL_ROOT = -16100;
// Scores beyond MATE_BOUND in size are mates: MATE less the plies to the mate.
constexpr int MATE_BOUND = 15000;
// xboard's thinking-line score of a mate in N moves: XBOARD_MATE + N (-XBOARD_MATE - N when mated).
constexpr int XBOARD_MATE = 100000;

// Bits of piece_flags.
constexpr uint8_t PF_ROYAL = 1;
constexpr uint8_t PF_CASTLE = 2;
constexpr uint8_t PF_SET_EP = 4;
constexpr uint8_t PF_TAKE_EP = 8;
constexpr uint8_t PF_CANNOT_MATE = 32;
constexpr uint8_t PF_PAIR_BONUS = 64;
constexpr uint8_t PF_IRREVERSIBLE = 128;

// Bits of rule_flags.
constexpr uint32_t RULE_DROPS_FIRST = 4;
constexpr uint32_t RULE_TABOO = 8;
// A repetition is lost for a side that gave check with every one of its moves since the earlier
// occurrence (and not its opponent too); every other repetition is a draw.
constexpr uint32_t RULE_PERPETUAL_CHECK = 16;

using move_flags_t = uint32_t;
constexpr move_flags_t MOVE_FLAGS_FAILED = 0xFFFFFFFFu;

// The variant's piece types, as the builder fills them. Make/unmake read flags, values, pawn
// types and the piece-square table through the board's reference to this table.
struct piece_table_t {
    int piece_count = 0;
    move_flags_t move_flags[MAX_PIECE_TYPES] = {};
    move_flags_t capture_flags[MAX_PIECE_TYPES] = {};
    move_flags_t special_flags[MAX_PIECE_TYPES] = {};
    uint8_t piece_flags[MAX_PIECE_TYPES] = {};
    uint16_t promotion_choices[MAX_PIECE_TYPES] = {};
    bb_slot_t promotion_zone[MAX_PIECE_TYPES] = {};
    bb_slot_t optional_promotion_zone[MAX_PIECE_TYPES] = {};
    bb_slot_t special_zone[MAX_PIECE_TYPES] = {};
    bb_slot_t piece_drop_zone[MAX_PIECE_TYPES] = {};
    uint8_t max_count[MAX_PIECE_TYPES][2] = {};
    int16_t piece_value[MAX_PIECE_TYPES] = {};
    std::string piece_name[MAX_PIECE_TYPES];
    std::string piece_symbol[MAX_PIECE_TYPES];
    std::string piece_notation[MAX_PIECE_TYPES];
    int value_order[MAX_PIECE_TYPES] = {};
    int pawn_type[2] = {-1, -1};
    // Some type promotes on more than half the board, so that nearly each of its moves promotes;
    // set by finalisation.
    bool promotes_almost_everywhere = false;
    // Indexed by square | colour << 7 | type << 8, like the hashing keys.
    int16_t piece_square_table[MAX_PIECE_TYPES * 2 * MAX_SQUARES] = {};
};

inline int psq_index(int type, int side, int square) { return square | side << 7 | type << 8; }

struct board_t {
    bb_slot_t colour_bb[2] = {};
    bb_slot_t royal_bb = 0;
    bb_slot_t unmoved_bb = 0;
    bb_slot_t piece_bb[MAX_PIECE_TYPES] = {};
    bb_slot_t drop_zone[2] = {};
    bool wide = false;
    uint8_t piece_on[MAX_SQUARES] = {};
    uint8_t ep_square = 0;
    uint8_t ep_victim = 0;
    uint8_t holdings[MAX_PIECE_TYPES][2] = {};
    bool has_holdings = false;
    const piece_table_t *pieces = nullptr;
    int32_t material[2] = {};
    int32_t psq_sum = 0;
    uint64_t position_hash = 0;
    uint64_t pawn_hash = 0;
    bool in_check = false;
    uint8_t castled[2] = {};
    int32_t side_to_move = WHITE;
    uint32_t rule_flags = 0;
};

// The sums of a position that unmake restores as they were: material, piece-square sum and pawn key.
struct board_sums_t {
    uint64_t pawn_hash = 0;
    int32_t material[2] = {};
    int32_t psq_sum = 0;
};

struct game_t;
struct hash_table_t;
struct eval_cache_t;
struct search_memory_t;

using printer_t = void (*)(const char *format, ...);
using time_check_fn_t = bool (*)(game_t *game);
// The room a move's text needs, and the writer that spells a move in the thinking lines (into a
// buffer of that size): the search prints moves as the front end writes them.
constexpr int MOVE_TEXT_SIZE = 256;
using move_text_fn_t = const char *(*)(const game_t &game, move_t move, char *buffer);

constexpr int HISTORY_CAPACITY = 1000;

struct game_t {
    board_t board; // the position comes first
    piece_table_t pieces;

    // Game-end rules.
    int16_t checkmate_score = SCORE_LOSS;
    int16_t stalemate_score = 0;
    int16_t repetition_score = 0;
    int16_t loneking_score = 0;
    // The fifty-move rule applies. Off where the counter cannot see the moves that really end a
    // reversible sequence (xiangqi's pawns are leapers, not the forward-only steppers the counter
    // knows), so that the engine neither claims nor fears a draw the game's rules do not have.
    bool fifty_move_rule = true;

    // Castling. In the shuffled-start variants (Chess960 rules) any king file castles with any
    // rook file, and the position text's castling field defines the castlings of the position.
    bool random_castling = false;
    // Per side, the type that partners the king in castling: the one that stands on the partner's
    // origin in the start position; -1 when the start position has none there.
    int8_t castle_partner[2] = {-1, -1};
    // Castling is written to the interface as the king's move (e1g1) rather than O-O.
    bool castle_as_king_move = false;

    // History, indexed by ply (0 = the set-up position). Grown outside the search's hot path.
    int32_t history_length = 0;
    int32_t history_capacity = 0;
    std::vector<move_t> move_history;
    std::vector<uint64_t> hash_history;
    std::vector<bb_slot_t> unmoved_history;
    std::vector<uint8_t> ep_history;
    std::vector<uint8_t> ep_victim_history;
    std::vector<uint8_t> castled_history;
    std::vector<uint8_t> fifty_history;
    std::vector<uint8_t> check_history;
    std::vector<uint8_t> repetition_count; // 65536 counters, by the low 16 bits of the key
    // The incrementally kept sums before each move, which unmake puts back whole instead of
    // undoing every piece field's share of them.
    std::vector<board_sums_t> sums_history;

    // Derived evaluation data (filled when the variant is finalised).
    int mobility_max[MAX_PIECE_TYPES] = {};
    int mobility_min[MAX_PIECE_TYPES] = {};
    int mobility_avg[MAX_PIECE_TYPES] = {};
    // The short leaper each type moves as, the same from every square of the empty board
    // (leaper_kind_t of the piece analysis; 0 for every other piece).
    uint8_t leaper_kind[MAX_PIECE_TYPES] = {};
    int king_attack_weight[MAX_PIECE_TYPES] = {};
    int advance_weight[MAX_PIECE_TYPES] = {};
    int centre_weight[MAX_PIECE_TYPES] = {};
    int wing_weight[MAX_PIECE_TYPES] = {};
    int16_t promotion_bonus[MAX_PIECE_TYPES] = {};
    int8_t mobility_table[MAX_PIECE_TYPES][128] = {};
    int pawn_directions[2] = {};
    bb_slot_t pawn_step[2][MAX_SQUARES] = {};
    bb_slot_t pawn_span[2][MAX_SQUARES] = {};
    bb_slot_t pawn_stop_mask[2][MAX_SQUARES] = {};

    // Search tables, owned by the game: whoever creates them installs release_tables, which
    // free_game calls, so that the board layer needs to know nothing of their types.
    hash_table_t *transposition_table = nullptr;
    eval_cache_t *eval_cache = nullptr;
    search_memory_t *search = nullptr;
    void (*release_tables)(game_t *game) = nullptr;

    // Clock and limits (milliseconds). The increment is kept in milliseconds so that fractional
    // increments ("level 40 5 0.5") are exact.
    int time_left[2] = {};
    int increment[2] = {};
    int moves_per_control = 0;
    int moves_to_go = 0;
    uint64_t node_limit = 0;
    int fixed_move_time = 0;
    int64_t search_start_us = 0;
    int extra_time = 0;
    int clock_side = 0;
    int clock_ply = 0;

    // Callbacks, printers and search state shared with the front end.
    time_check_fn_t time_check_fn = nullptr;
    printer_t thinking_out = nullptr;
    move_text_fn_t thinking_move_text = nullptr;
    printer_t error_out = nullptr;
    bool pondering = false;
    bool analysing = false;
    bool root_in_check = false;
    move_t ponder_move = 0;
    // The root moves the interface left out of the search ("exclude"), for the one position they
    // were given in: its key and history length. A search elsewhere ignores them.
    move_list_t excluded_moves;
    uint64_t excluded_key = 0;
    int excluded_ply = -1;
    // The position the last search started from: the evaluation's development term compares with it.
    board_t root_board;

    // Texts.
    std::string start_fen;
    std::string xboard_pieces;
    // Protocol lines that describe pieces the interface would otherwise judge by rules of its own
    // ("piece P& fmFfceWifmnA"), sent after the game is set up; empty for most variants.
    std::string xboard_piece_lines;
    // The letter the interface expects for a promotion to the type when it is not the type's own
    // (shatranj's ferz is "q" there); 0 = the type's notation letter.
    char interface_promotion_letter[MAX_PIECE_TYPES] = {};
    // The interface's piece letters where they differ from the catalogue's, as pairs "interface
    // letter, catalogue letter" in upper case ("BEQF": B for the elephant, Q for the ferz): xboard
    // reads and writes them in moves and position texts.
    std::string interface_letters;
    // The letters of other programs' texts where they differ from the interface's, in the same
    // pairs: Fairy-Stockfish and the UCI clients write the xiangqi horse N and the elephant B,
    // where xboard writes the catalogue's H and E. Position texts in them are read as well.
    std::string other_letters;
    std::string variant_name;
};

// Board bitboards in the game's width.
template <class B> inline B bb_get(const bb_slot_t &slot) { return bb_load<B>(slot); }
