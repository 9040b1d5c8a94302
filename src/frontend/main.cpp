// Entry point. Without arguments, or with the path of a variant file, Quarn is an xboard engine
// on standard input and output (a UCI engine when the first command is "uci"). The first argument
// may instead be an option ("--help",
// "--version") or one of the tools for developers and scripts: "bench [DEPTH]" searches a fixed
// set of positions, "smpbench [DEPTH]" searches them with 1, 2, 4 and 8 workers, "evalbench" times the static
// evaluation, "perft DEPTH [VARIANT] [POSITION...]" counts moves. A variant file named like a tool or
// beginning with "-" is given with a directory ("./bench") or after "--".
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "board/play.h"
#include "build_version.h"
#include "frontend/bench.h"
#include "protocol/uci.h"
#include "protocol/version.h"
#include "protocol/xboard.h"
#include "rules/perft.h"
#include "variants/variant_file.h"

namespace {

// Exit status of a command line that cannot be used; a failure of the work itself is 1.
constexpr int USAGE_STATUS = 2;

// The deepest bench the search can run: it stops deepening after 59 iterations.
constexpr int MAX_BENCH_DEPTH = 59;

constexpr const char *HELP_TEXT =
    "Usage: quarn [--play PLAY] [VARIANT-FILE]\n"
    "       quarn [--play PLAY] bench [DEPTH]\n"
    "       quarn [--play PLAY] smpbench [DEPTH]\n"
    "       quarn [--play PLAY] evalbench\n"
    "       quarn [--play PLAY] perft DEPTH [VARIANT] [POSITION]\n"
    "\n"
    "A chess-variant engine for interfaces that speak the xboard/WinBoard protocol (version 2)\n"
    "on standard input and output, such as \"xboard -fcp quarn\". VARIANT-FILE is a variant\n"
    "configuration file; its variants are offered in the option \"Variant fairy selects\".\n"
    "Without it, an installed quarn takes the sample variant file installed with it.\n"
    "When the first command is \"uci\", the engine speaks UCI instead (cutechess, python-chess,\n"
    "lichess-bot); the variant is then the option UCI_Variant.\n"
    "\n"
    "  bench [DEPTH]    search a fixed set of positions DEPTH iterations deep (8) and print the\n"
    "                   node count, the search's signature, and the speed; without --play\n"
    "                   with both plays, the specified play's count first\n"
    "  smpbench [DEPTH] search the same positions with 1, 2, 4 and 8 workers and print the\n"
    "                   speed and the time to the depth of each against one worker; without\n"
    "                   DEPTH each position as deep as one worker needs two seconds for\n"
    "  evalbench        time the static evaluation\n"
    "  perft DEPTH [VARIANT] [POSITION]\n"
    "                   count the legal move tree of the position (the start position of\n"
    "                   VARIANT, normal chess when left out), one line per move and the total\n"
    "  --play PLAY      play with the numbers of PLAY: \"tuned\" (the default) or \"specified\",\n"
    "                   as the option \"Play\" chooses them\n"
    "  -h, --help       print this text and exit\n"
    "  -V, --version    print the version and exit\n"
    "  --               the next argument is the variant file, even if it begins with \"-\"\n"
    "\n"
    "See quarn(6) for the protocol commands and the variant file format.\n";

// The program's own version, with the commit; the interface is told the name, version and
// architecture in the first feature line.
void print_version() {
    std::printf("%s %s (%s, commit %s)\n", ENGINE_NAME, QUARN_VERSION, QUARN_ARCH, QUARN_COMMIT);
}

int usage_error(const std::string &message) {
    std::fprintf(stderr, "quarn: %s\nTry 'quarn --help' for more information.\n", message.c_str());
    return USAGE_STATUS;
}

// A whole decimal number from low to high and nothing else, or false.
bool read_count(const char *text, int low, int high, int &value) {
    errno = 0;
    char *end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end || errno || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

// Reads the file through to its end, so that a directory or a file without read permission is
// found out now and not when a variant of it is built. An empty text on success, else the reason.
std::string unreadable_reason(const char *path) {
    if (std::string problem = variant_file_problem(path); !problem.empty()) return problem;
    std::FILE *file = std::fopen(path, "r");
    if (!file) return std::strerror(errno);
    char buffer[4096];
    while (std::fread(buffer, 1, sizeof buffer, file) == sizeof buffer) {}
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    return error ? std::strerror(error) : "";
}

// The sample variant file of an installed engine, found from the binary's own place (its
// directory and the relative path the build gives, "../share/games/quarn/variants.txt"), so that
// an interface that starts the bare binary, as the registration does, gets the sample variants.
// Empty when the binary is not installed beside it, as in a build folder.
std::string installed_variant_file() {
#ifdef QUARN_SAMPLE_VARIANTS
    char binary[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", binary, sizeof binary - 1);
    if (length <= 0) return {};
    binary[length] = '\0';
    std::string path(binary);
    path.resize(path.rfind('/') + 1);
    path += QUARN_SAMPLE_VARIANTS;
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved) || access(resolved, R_OK) != 0) return {};
    return resolved;
#else
    return {};
#endif
}

// The first command "uci" chooses the UCI protocol; any other keeps the xboard protocol.
int uci_if_chosen(session_t &session, const char *first_command, const char *variant_file) {
    return is_uci_request(first_command) ? run_uci(session, variant_file) : -1;
}

int run_engine(const char *variant_file) {
    const std::string sample = variant_file ? std::string() : installed_variant_file();
    if (!sample.empty()) variant_file = sample.c_str();
    if (variant_file) {
        const std::string reason = unreadable_reason(variant_file);
        if (!reason.empty()) {
            std::fprintf(stderr, "quarn: cannot read variant file '%s': %s\n", variant_file, reason.c_str());
            return 1;
        }
    }
    session_t session;
    return run_protocol(session, variant_file, uci_if_chosen);
}

// With a play given, the bench searches with it alone; without, with both plays.
int run_bench_command(int argc, char **argv, bool play_given) {
    const std::string name = argv[1];
    // The bench searches 8 iterations deep; the several-workers bench, by default, each position
    // as deep as one worker needs two seconds for (0).
    int depth = name == "bench" ? 8 : 0;
    if (argc > 3) return usage_error(name + " takes one DEPTH at most");
    if (argc == 3 && !read_count(argv[2], 1, MAX_BENCH_DEPTH, depth))
        return usage_error(name + ": DEPTH must be a whole number from 1 to " +
                           std::to_string(MAX_BENCH_DEPTH) + ", not '" + argv[2] + "'");
    return name == "bench" ? run_bench(depth, !play_given) : run_smp_bench(depth);
}

int run_perft_arguments(int argc, char **argv) {
    int depth = 0;
    if (argc < 3) return usage_error("perft needs a DEPTH");
    // A depth that cannot be counted fails like a position or variant that cannot be set up.
    if (!read_count(argv[2], 1, MAX_PERFT_DEPTH, depth)) {
        std::fprintf(stderr, "quarn: perft: DEPTH must be a whole number from 1 to %d, not '%s'\n",
                     MAX_PERFT_DEPTH, argv[2]);
        return 1;
    }
    const char *variant = argc > 3 ? argv[3] : nullptr;
    // The position text may come as one argument or as its blank-separated fields, which can
    // begin with "-" ("-" for no castling rights).
    std::string fen;
    for (int i = 4; i < argc; i++) {
        if (i > 4) fen += ' ';
        fen += argv[i];
    }
    return run_perft_command(depth, variant, argc > 4 ? fen.c_str() : nullptr);
}

// A build for processors with the population-count instruction says so and stops on one without
// it, before any table is made, instead of dying of an illegal instruction.
#if defined(__POPCNT__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((constructor(101))) void require_popcount_instruction() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("popcnt")) return;
    std::fputs("quarn: this build needs a processor with the POPCNT instruction; "
               "build it with 'make CMAKE_FLAGS=-DQUARN_POPCNT=OFF'\n",
               stderr);
    std::_Exit(1);
}
#endif

} // namespace

int main(int argc, char **argv) {
    // The play comes first and applies to whatever follows.
    const bool play_given = argc >= 2 && std::string(argv[1]) == "--play";
    if (play_given) {
        play_t play = play_t::tuned;
        if (argc < 3) return usage_error("'--play' needs a play, \"specified\" or \"tuned\"");
        if (!parse_play(argv[2], play))
            return usage_error("unknown play '" + std::string(argv[2]) + "', not \"specified\" or \"tuned\"");
        select_play(play);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) return run_engine(nullptr);
    const std::string first = argv[1];
    if (first == "-h" || first == "--help" || first == "-V" || first == "--version") {
        if (argc > 2) return usage_error("'" + first + "' takes no arguments");
        if (first == "-h" || first == "--help")
            std::fputs(HELP_TEXT, stdout);
        else
            print_version();
        return 0;
    }
    if (first == "--") {
        if (argc != 3) return usage_error("'--' is followed by the variant file alone");
        return run_engine(argv[2]);
    }
    if (first[0] == '-') return usage_error("unknown option '" + first + "'");
    if (first == "bench" || first == "smpbench") return run_bench_command(argc, argv, play_given);
    if (first == "evalbench")
        return argc == 2 ? run_eval_bench() : usage_error("evalbench takes no arguments");
    if (first == "perft") return run_perft_arguments(argc, argv);
    if (argc > 2) return usage_error("one variant file at most, not '" + std::string(argv[2]) + "' too");
    return run_engine(argv[1]);
}
