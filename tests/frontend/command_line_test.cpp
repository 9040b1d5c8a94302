// The command line of the engine binary: options, tools, the variant file and the errors, each
// with its exit status and its message.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

struct run_t {
    int status = -1;
    std::string out, err;
};

std::string quoted(const std::string &word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string with_data(std::string s) {
    const std::string key = "@DATA@";
    for (size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, key.size(), QUARN_TEST_DATA);
    return s;
}

// Runs the binary with the arguments and the text on standard input.
run_t run_quarn(const std::vector<std::string> &args, const std::string &input) {
    const std::string base = testing::TempDir() + "quarn_command_line_" + std::to_string(::getpid());
    std::ofstream(base + ".in") << input;
    std::string command = quoted(QUARN_BINARY);
    for (const std::string &a : args) command.append(" ").append(quoted(with_data(a)));
    command.append(" <").append(quoted(base + ".in"));
    command.append(" >").append(quoted(base + ".out"));
    command.append(" 2>").append(quoted(base + ".err"));
    const int status = std::system(command.c_str());
    run_t r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(base + ".out");
    r.err = slurp(base + ".err");
    for (const char *ext : {".in", ".out", ".err"}) std::remove((base + ext).c_str());
    return r;
}

struct command_case_t {
    std::vector<std::string> args;
    std::string input;
    int status;
    const char *out; // regular expression found in standard output; empty: no output
    const char *err; // regular expression found in standard error; empty: no output
};

// Exit status 2 is a command line that cannot be used, 1 a failure of the work asked for.
const command_case_t command_cases[] = {
    {{"--help"}, "", 0, "^Usage: quarn \\[--play PLAY\\] \\[VARIANT-FILE\\]\n", ""},
    // The play goes before the rest, which it applies to; only the two plays are known.
    {{"--play", "tuned", "perft", "1"}, "", 0, "\nNodes searched: 20\n", ""},
    {{"--play"}, "", 2, "", "^quarn: '--play' needs a play, \"specified\" or \"tuned\"\n"},
    {{"--play", "best", "bench"}, "", 2, "", "^quarn: unknown play 'best', not \"specified\" or \"tuned\"\n"},
    {{"--play", "tuned", "--play", "tuned"}, "", 2, "", "^quarn: unknown option '--play'\n"},
    {{"-V"}, "", 0, "^Quarn \\S", ""},
    {{"--version", "x"}, "", 2, "", "^quarn: '--version' takes no arguments\nTry 'quarn --help'"},
    {{"--variants", "x"}, "", 2, "", "^quarn: unknown option '--variants'\n"},
    {{"-"}, "", 2, "", "unknown option '-'"},
    {{"@DATA@/variants/missing.txt"},
     "",
     1,
     "",
     "^quarn: cannot read variant file '[^']*/variants/missing.txt': No such file or directory\n$"},
    {{"@DATA@/variants"}, "protover 2\n", 1, "", "cannot read variant file '[^']*/variants': Is a directory"},
    // A device is no file of variants: read through, /dev/zero would never end.
    {{"/dev/zero"},
     "protover 2\n",
     1,
     "",
     "^quarn: cannot read variant file '/dev/zero': not a regular file\n$"},
    {{"/dev/urandom"}, "protover 2\n", 1, "", "cannot read variant file '/dev/urandom': not a regular file"},
    {{"@DATA@/variants/two_names.txt", "extra"}, "", 2, "", "one variant file at most, not 'extra' too"},
    // After "--" the argument is the variant file, and a readable one starts the protocol loop.
    {{"--", "@DATA@/variants/two_names.txt"},
     "protover 2\n",
     0,
     "\nfeature option=\"Variant configuration file -file [^\"]*/variants/two_names.txt\"\n",
     ""},
    // A tool word is never a file name: a variant file named "perft" is given as "./perft".
    {{"perft"}, "", 2, "", "perft needs a DEPTH"},
    // A depth, variant or position that cannot be used: the message and no count.
    {{"perft", "two"}, "", 1, "", "^quarn: perft: DEPTH must be a whole number from 1 to 30, not 'two'\n$"},
    {{"perft", "0", "normal"},
     "",
     1,
     "",
     "^quarn: perft: DEPTH must be a whole number from 1 to 30, not '0'\n$"},
    {{"perft", "2147483647"},
     "",
     1,
     "",
     "^quarn: perft: DEPTH must be a whole number from 1 to 30, not '2147483647'\n$"},
    {{"perft", "1", "nosuch"},
     "",
     1,
     "",
     "^quarn: unknown variant 'nosuch' \\(the variants are normal, [a-z, ]*xiangqi, grand\\)\n$"},
    {{"perft", "2", "normal", "not a fen"},
     "",
     1,
     "",
     "^quarn: unknown piece type 'o' \\(bad FEN not a fen\\)\n$"},
    {{"perft", "1", "xiangqi", "9/9/9/9/9/9/9/9/9/9/9 w - - 0 1"},
     "",
     1,
     "",
     "^quarn: too many ranks \\(bad FEN"},
    // The fields of the position text may begin with "-".
    {{"perft", "1", "normal", "8/8/8/8/8/8/8/K6k", "w", "-", "-", "0", "1"},
     "",
     0,
     "\nNodes searched: 3\n$",
     ""},
    // Without a play the bench counts both, the specified play's first; with one, that one alone.
    {{"bench", "1"},
     "",
     0,
     "^Play: specified\nvariant [\\s\\S]*\nPlay: tuned\nvariant [\\s\\S]*\nBench tuned: [0-9]+\nNodes "
     "searched: [0-9]+\nNodes/second: "
     "[0-9]+\n$",
     ""},
    {{"--play", "specified", "bench", "1"},
     "",
     0,
     "^variant [\\s\\S]*\nNodes searched: [0-9]+\nNodes/second: [0-9]+\n$",
     ""},
    {{"bench", "60"}, "", 2, "", "bench: DEPTH must be a whole number from 1 to 59, not '60'"},
    {{"bench", "1", "2"}, "", 2, "", "bench takes one DEPTH at most"},
    {{"evalbench", "1"}, "", 2, "", "evalbench takes no arguments"},
    // The several-workers bench at a depth given: one row per variant and the total, each with
    // that depth and three pairs of ratios.
    {{"smpbench", "2"},
     "",
     0,
     "^variant +depth .*\nnormal +2 (.*\n)+pocket knight +2 .*\n(.*\n)*total +2 +[0-9]+ +[0-9]+( +[0-9.]+ "
     "+[0-9.]+x){3}\n$",
     ""},
    {{"smpbench", "0"}, "", 2, "", "smpbench: DEPTH must be a whole number from 1 to 59, not '0'"},
};

TEST(CommandLine, StatusAndMessages) {
    for (const command_case_t &c : command_cases) {
        std::string words;
        for (const std::string &a : c.args) words += " " + a;
        SCOPED_TRACE("quarn" + words);
        const run_t r = run_quarn(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const auto &[got, want, stream] :
             {std::tuple{r.out, c.out, "standard output"}, std::tuple{r.err, c.err, "standard error"}}) {
            if (*want)
                EXPECT_TRUE(std::regex_search(got, std::regex(want))) << stream << ":\n" << got;
            else
                EXPECT_EQ(got, "") << stream;
        }
    }
}

// "--version" prints the program's version, architecture and commit; the interface is told the
// same name, version and architecture.
TEST(CommandLine, VersionIsTheProgramsOwn) {
    const run_t version = run_quarn({"--version"}, "");
    EXPECT_TRUE(std::regex_search(
        version.out, std::regex(std::string("^Quarn ") + QUARN_PROJECT_VERSION + " \\(" + QUARN_PROJECT_ARCH +
                                ", commit ([0-9a-f]{12}(-modified)?|unknown)\\)\n$")))
        << version.out;
    const run_t features = run_quarn({}, "protover 2\n");
    EXPECT_NE(features.out.find(std::string(" myname=\"Quarn ") + QUARN_PROJECT_VERSION + "\" myversion=\"" +
                                QUARN_PROJECT_VERSION + " (" + QUARN_PROJECT_ARCH + ")\"\n"),
              std::string::npos)
        << features.out;
}

} // namespace
