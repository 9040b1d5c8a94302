// Fuzz target: the variant configuration file. The input is the file; its names are scanned and
// the first few variants built. A built variant fits the limits of the board and piece tables,
// its start position is consistent and every legal move in it makes and unmakes cleanly.
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "board/zobrist.h"
#include "fuzz_support.h"
#include "pieces/builder.h"
#include "text/fen.h"
#include "variants/variant_file.h"

namespace {

bool refused = false;
void note_refusal(const char *, ...) { refused = true; }

void check_built(game_t &game, const std::string &name) {
    fuzz_require(geometry.board_files >= 1 && geometry.board_files <= MAX_FILES, "files", name);
    fuzz_require(geometry.board_ranks >= 1 && geometry.board_ranks <= MAX_RANKS, "ranks", name);
    fuzz_require(geometry.square_count == geometry.board_files * geometry.board_ranks &&
                     geometry.square_count <= MAX_SQUARES,
                 "square count", name);
    fuzz_require(game.pieces.piece_count >= 0 && game.pieces.piece_count <= MAX_PIECE_TYPES, "piece count",
                 name);
    fuzz_require(game.xboard_pieces.size() <= 49, "piece string longer than the interface takes", name);
    game.error_out = note_refusal;
    refused = false;
    read_fen(&game, game.start_fen.c_str());
    if (!refused) check_playable(game, name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    init_hash_keys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int fd = memfd_create("variants", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    fuzz_require(fd >= 0, "no memory file");
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    variant_file_state = {};
    fuzz_require(scan_variant_names(path), "a readable file was reported unreadable");
    const std::vector<std::string> names = variant_file_state.names;
    // Each name is one choice of the interface's combo, and the option line stays within what
    // xboard takes.
    size_t line_length = std::strlen(FAIRY_COMBO_START) + 1 - 4;
    for (const char *choice : BUILT_IN_FAIRY_CHOICES) line_length += std::strlen(choice) + 5;
    for (const std::string &name : names) {
        fuzz_require(!name.empty() && name.find('"') == std::string::npos &&
                         name.find("///") == std::string::npos,
                     "name the combo cannot carry", name);
        for (char c : name)
            fuzz_require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "control character in a name",
                         name);
        line_length += name.size() + 5;
    }
    fuzz_require(line_length <= MAX_OPTION_LINE, "option line longer than the interface takes");
    for (size_t i = 0; i < names.size() && i < 3; i++) {
        fuzz_require(names[i].find('\n') == std::string::npos, "name spans lines", names[i]);
        if (game_t *game = build_file_variant(path.c_str(), names[i].c_str())) {
            check_built(*game, names[i]);
            free_game(game);
        }
    }
    return 0;
}
