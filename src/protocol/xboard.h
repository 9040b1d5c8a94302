// The xboard protocol's main loop: reads the commands line by line, keeps the session's state and
// dispatches each command through one table of rows, tested top to bottom.
#pragma once

#include "board/game.h"
#include "session/session.h"

// The loop's own state beside the session: the variants its options chose, whether the engine
// plays and which side, and what it has said of the position.
struct xboard_state_t {
    variant_constructor_t fairy_variant = variant_normal;
    variant_constructor_t seirawan_variant = nullptr;
    move_list_t highlight_moves;
    bool force_mode = false;
    int engine_side = BLACK;
    // "xboard" or "protover" arrived: an interface drives the engine, and it always sends its
    // time control; without one a person at a terminal does (see xboard_turn).
    bool interface_seen = false;
    // The engine has claimed the result of the position on the board; it says so once, not again
    // after every later command, until the position changes or "go" asks it to move.
    bool result_claimed = false;
    // "variant" arrived during analysis: the game it starts is analysed too.
    bool analysis_resumes = false;
    // "undo" took back a move and left the engine on move: it does not answer with the same move
    // at once, but waits until the position changes again or "go" asks it to move.
    bool waits_after_undo = false;
};

// The xboard loop: the session it serves and its own state beside it. run_protocol makes one for
// the session it is given; each command and the engine's turn are carried out on it.
struct xboard_t {
    session_t &session;
    xboard_state_t state;
};

// Another protocol the first command may choose: given that command, it serves the input from
// there on and returns the exit status, or returns -1 when the command is not its own.
using other_protocol_fn_t = int (*)(session_t &session, const char *first_command, const char *variant_file);

// Runs the engine until "quit" or end of input; returns the exit status (always 0, or the other
// protocol's when the first command chose it).
int run_protocol(session_t &session, const char *variant_file, other_protocol_fn_t other_protocol = nullptr);

// A loop with a session of its own, apart from run_protocol's, on which the tests carry out
// commands one at a time; its messages go to standard error until a test sets other printers.
session_t &xboard_session();
xboard_state_t &xboard_state();
xboard_t &xboard_loop();

// Handles one command line (already cut at its line feed) as the main loop does.
// Returns false when the command ends the program.
bool handle_command_line(xboard_t &x, char *line);
// The same for the loop of xboard_loop (tests).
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
void lift_in_current_position(xboard_t &x, const char *text);
// "lift" for the position the moves of the last command left, which the interface shows (while
// pondering the game's board holds the expected reply as well).
void lift_in_shown_position(xboard_t &x, const char *text);

// During analysis: carries out a command that sets the time control, the depth or an option, or
// that changes nothing there ("force", "computer", "otim"), as the main loop does, and returns
// true; false for any other command. The time control reaches the game when analysis ends.
bool handle_setting_in_analysis(xboard_t &x, const char *text);
// The same for a search that goes on meanwhile (pondering, analysis): the settings that the
// running search does not read, which take effect at the next one.
bool handle_setting_during_search(xboard_t &x, const char *text);

// "setboard": the position of the text when it is legal; a position play cannot reach is refused
// with the protocol's "tellusererror Illegal position: " and the text, keeping the game as it was.
void set_position_from_interface(game_t *game, const char *text);

// Installs the time control last set by the interface in the game.
void apply_time_control(xboard_t &x, game_t *game);

// Prints the feature lines that answer "protover".
void print_features();

// Frees the game and leaves the program with status 0.
[[noreturn]] void quit_program(xboard_t &x);

// Plays the interface's move, or answers "Illegal move: TEXT", with the legal moves on standard
// error when none has the squares typed.
void play_user_move(game_t *game, const char *text);

// Answers "lift": a board picture of the targets of the moves in highlight_moves that start on
// the square, "Y" for a quiet target and "R" for a capture. Nothing without a game.
void send_highlight(xboard_t &x, const game_t *game, int square);

// Prints "MOVE: COUNT" for every legal move (MOVE as the engine sends its moves) and the total.
void run_perft(game_t &game, int depth);

// The command-line perft: builds the named variant (normal chess when null), sets the position
// text when one is given and prints as run_perft. Returns the exit status: 1 for an unknown
// variant or one that cannot be built.
int run_perft_command(int depth, const char *variant, const char *fen);

// Frees the current game, if any.
void release_game(xboard_t &x);
