// Fuzz target: the protocol main loop. The input is what the interface sends; it is read from a
// memory file through the engine's own input reader, so the in-search handlers see the lines
// that follow a command while the engine thinks, ponders or analyses. After every command the
// game (when there is one) must be consistent and no search may still be marked as running.
//
// Two things are changed before the engine sees the input, so that a run stays short and in the
// process: "quit" lines are dropped, and the numbers of the commands that set the clock ("st",
// "level", "time") and the table size ("memory") become zeros, and "perft" counts one ply. Every
// search starts under a 1 ms limit and a small node budget.
// "@DATA@" is replaced by the test data folder, so that seeds can name the sample variant files.
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "board/position.h"
#include "board/zobrist.h"
#include "fuzz_support.h"
#include "protocol/input.h"
#include "protocol/printers.h"
#include "protocol/xboard.h"
#include "search/time_control.h"
#include "variants/variant_file.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The text the engine will take as the command: cut at the length limit and at a zero byte,
// blanks removed at both ends.
std::string command_text(const std::string &line) {
    std::string text = line.substr(0, MAX_LINE_LENGTH).c_str();
    size_t begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin])) begin++;
    while (end > begin && is_blank(text[end - 1])) end--;
    return text.substr(begin, end - begin);
}

std::string prepare_script(const uint8_t *data, size_t size) {
    std::string script;
    for (std::string line : fuzz_lines(data, size)) {
        const std::string text = command_text(line);
        if (text == "quit") continue;
        if (text.find("st ") != std::string::npos || text.find("level") != std::string::npos ||
            text.find("time") != std::string::npos || text.find("memory") != std::string::npos)
            for (char &c : line)
                if (c >= '1' && c <= '9') c = '0';
        // A deep count can run for minutes; one ply walks the same code.
        if (text.rfind("perft", 0) == 0) {
            std::string one;
            bool digit_seen = false;
            for (char c : line)
                if (c < '0' || c > '9')
                    one += c;
                else if (!digit_seen)
                    one += '1', digit_seen = true;
            line = one;
        }
        for (size_t p; (p = line.find("@DATA@")) != std::string::npos;) line.replace(p, 6, QUARN_TEST_DATA);
        script += line;
        script += '\n';
    }
    return script;
}

void reset_frontend() {
    release_game(xboard_loop());
    xboard_session() = session_t{};
    xboard_state() = xboard_state_t{};
    xboard_session().clock.fixed = true;
    xboard_session().clock.fixed_ms = 1;
    xboard_session().clock.node_limit = 2000;
    variant_file_state = {};
    variant_file_state.path = std::string(QUARN_TEST_DATA) + "/variants/two_names.txt";
    variant_file_state.has_path = true;
    scan_variant_names(variant_file_state.path);
    xboard_session().thinking_out = protocol_printf;
    xboard_session().error_out = telluser_printf;
}

void check_state(const std::string &line) {
    fuzz_require(xboard_state().engine_side == WHITE || xboard_state().engine_side == BLACK, "engine side",
                 line);
    game_t *game = xboard_session().game;
    if (!game) return;
    fuzz_require(!game->analysing && !game->pondering, "a search is still marked as running", line);
    fuzz_require(game->history_length >= 0 && game->history_length < game->history_capacity, "history length",
                 line);
    fuzz_require(position_consistent(*game), "position inconsistent", line);
    fuzz_require(geometry.square_count <= MAX_SQUARES, "board size", line);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    init_hash_keys();
    std::signal(SIGINT, SIG_IGN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int fd = memfd_create("protocol", 0);
    fuzz_require(fd >= 0, "no memory file");
    const std::string script = prepare_script(data, size);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, script.data(), script.size(), 0) != ssize_t(script.size()) ||
        lseek(fd, 0, SEEK_SET) != 0)
        return 0;
    set_input_descriptor(fd);
    reset_frontend();
    static char line[MAX_LINE_LENGTH + 1];
    while (read_input_line(line, sizeof line)) {
        const std::string sent = line;
        if (!handle_command_line(line)) break;
        check_state(sent);
    }
    release_game(xboard_loop());
    return 0;
}
