// "?" and "quit" are obeyed at once at any point of a long search, not at the end of an
// iteration: each is sent a second into a search without a limit and must take effect well
// within a generous bound (the measured delay is printed).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr auto BOUND = std::chrono::milliseconds(500);

struct engine_t {
    pid_t pid = -1;
    int to = -1;          // the engine's standard input
    std::FILE *from = {}; // its standard output

    engine_t() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(QUARN_BINARY, QUARN_BINARY, static_cast<char *>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to = in[1];
        from = fdopen(out[0], "r");
    }
    ~engine_t() {
        if (to >= 0) close(to);
        if (from) std::fclose(from);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    void send(const char *line) { ASSERT_EQ(write(to, line, std::strlen(line)), ssize_t(std::strlen(line))); }
    // Reads lines up to one that begins with prefix; false at the end of the output.
    bool read_until(const char *prefix) {
        char line[4096];
        while (std::fgets(line, sizeof line, from))
            if (std::strncmp(line, prefix, std::strlen(prefix)) == 0) return true;
        return false;
    }
};

// The engine thinks on its move in the start position, without a time limit, for a second.
void start_long_search(engine_t &engine) {
    engine.send("xboard\nnew\ngo\n");
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(StopLatency, QuestionMarkAndQuitTakeEffectAtOnce) {
    {
        engine_t engine;
        ASSERT_GT(engine.pid, 0);
        start_long_search(engine);
        const auto sent = clock_type::now();
        engine.send("?\n");
        ASSERT_TRUE(engine.read_until("move "));
        const auto delay = clock_type::now() - sent;
        std::printf("\"?\" answered with a move after %.1f ms\n",
                    std::chrono::duration<double, std::milli>(delay).count());
        EXPECT_LT(delay, BOUND);
        engine.send("quit\n");
    }
    {
        engine_t engine;
        ASSERT_GT(engine.pid, 0);
        start_long_search(engine);
        const auto sent = clock_type::now();
        engine.send("quit\n");
        int status = -1;
        ASSERT_EQ(waitpid(engine.pid, &status, 0), engine.pid);
        engine.pid = -1;
        const auto delay = clock_type::now() - sent;
        std::printf("\"quit\" ended the engine after %.1f ms\n",
                    std::chrono::duration<double, std::milli>(delay).count());
        EXPECT_LT(delay, BOUND);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

} // namespace
