// The protocol main loop: reads xboard commands line by line, keeps the front-end state and
// dispatches each command through one table of rows, tested top to bottom.
#pragma once

#include "board/game.h"
#include "search/tt.h"
#include "variants/catalogue.h"

// The time control as the interface last set it. It outlives games: a "level" sent before "new"
// or before any game applies to every game that follows.
struct clock_settings_t {
    bool fixed = false; // "st" is in force
    int fixed_ms = 0;
    bool clock = false; // "time" or "level" installed the clock
    int time_left = 0;
    int increment_ms = 0;
    int moves_per_control = 0;
    uint64_t node_limit = 0;
};

// Front-end state shared by the main loop and the engine's turn.
struct frontend_t {
    variant_constructor_t current_variant = variant_normal;
    variant_constructor_t fairy_variant = variant_normal;
    variant_constructor_t seirawan_variant = nullptr;
    bool ponder_enabled = false;
    move_list_t highlight_moves;

    game_t *game = nullptr;
    bool force_mode = false;
    int engine_side = BLACK;
    int depth_limit = 60;
    int nodes_per_second = -1;
    double seconds_per_move = 0; // "st", 0 = not given
    clock_settings_t clock;
    // "xboard" or "protover" arrived: an interface drives the engine, and it always sends its
    // time control; without one a person at a terminal does (see engine_turn).
    bool interface_seen = false;
    // The engine has claimed the result of the position on the board; it says so once, not again
    // after every later command, until the position changes or "go" asks it to move.
    bool result_claimed = false;
    // "variant" arrived during analysis: the game it starts is analysed too.
    bool analysis_resumes = false;
    // "undo" took back a move and left the engine on move: it does not answer with the same move
    // at once, but waits until the position changes again or "go" asks it to move.
    bool waits_after_undo = false;
    // Transposition-table entries of every game created from now on, chosen with "memory".
    int tt_entries = TT_DEFAULT_ENTRIES;
};

extern frontend_t frontend;

// Runs the engine until "quit" or end of input; returns the exit status (always 0).
int run_protocol(const char *variant_file);

// Handles one command line (already cut at its line feed) as the main loop does.
// Returns false when the command ends the program.
bool handle_command_line(char *line);

// True when the text is the word alone or the word and a space before the rest.
bool has_command_word(const char *text, const char *word);

// True for a command the engine ignores wherever it arrives, during a search too: "draw", "name",
// "rating" and the other words of the interface it has no use for. Only the command word counts,
// so a name or a path after it never reads as a command.
bool is_ignored_command(const char *text);

// "memory N": the transposition-table entries that fit in N megabytes with the evaluation cache,
// N at most a quarter of the machine's memory (a larger N is lowered to that, with a message).
// Text without a size is refused with a message and gives 0.
int read_table_memory(const char *text);

// "cores N": the workers of the searches from the next one on, 1 to the machine's hardware
// threads; a number outside that range is clamped, and other text refused, with a message.
void read_cores(const char *text);

// "lift" as the main loop answers it, for the position of the game as it stands now.
void lift_in_current_position(const char *text);
// "lift" for the position the moves of the last command left, which the interface shows (while
// pondering the game's board holds the expected reply as well).
void lift_in_shown_position(const char *text);

// During analysis: carries out a command that sets the time control, the depth or an option, or
// that changes nothing there ("force", "computer", "otim"), as the main loop does, and returns
// true; false for any other command. The time control reaches the game when analysis ends.
bool handle_setting_in_analysis(const char *text);
// The same for a search that goes on meanwhile (pondering, analysis): the settings that the
// running search does not read, which take effect at the next one.
bool handle_setting_during_search(const char *text);

// Installs the time control last set by the interface in the game.
void apply_time_control(game_t *game);

// Prints the feature lines that answer "protover".
void print_features();

// Frees the game and leaves the program with status 0.
[[noreturn]] void quit_program();

// Answers "lift": a board picture of the targets of the moves in highlight_moves that start on
// the square, "Y" for a quiet target and "R" for a capture. Nothing without a game.
void send_highlight(const game_t *game, int square);

// Prints "MOVE: COUNT" for every legal move (MOVE as the engine sends its moves) and the total.
void run_perft(game_t &game, int depth);

// The command-line perft: builds the named variant (normal chess when null), sets the position
// text when one is given and prints as run_perft. Returns the exit status: 1 for an unknown
// variant or one that cannot be built.
int run_perft_command(int depth, const char *variant, const char *fen);

// Frees the current game, if any.
void release_game();
