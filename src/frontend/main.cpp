// Entry point: an xboard engine on standard input and output; one argument is the path of a
// variant file. For developers and scripts: "quarn bench [DEPTH]" searches a fixed set of
// positions, "quarn evalbench" times the static evaluation, "quarn perft DEPTH [VARIANT]
// [POSITION...]" counts moves. A variant file named like one of these is given with a path.
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/bench.h"
#include "frontend/protocol.h"

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "evalbench") == 0) return run_eval_bench();
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return run_bench(argc > 2 ? std::atoi(argv[2]) : 8);
    if (argc >= 3 && std::strcmp(argv[1], "perft") == 0) {
        const int depth = std::atoi(argv[2]);
        const char *variant = argc > 3 ? argv[3] : nullptr;
        // The position text may come as one argument or as its blank-separated fields.
        std::string fen;
        for (int i = 4; i < argc; i++) {
            if (i > 4) fen += ' ';
            fen += argv[i];
        }
        return run_perft_command(depth, variant, argc > 4 ? fen.c_str() : nullptr);
    }
    return run_protocol(argc > 1 ? argv[1] : nullptr);
}
