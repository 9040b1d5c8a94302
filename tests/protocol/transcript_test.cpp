// Protocol transcripts: every file in tests/data/protocol is a conversation with the engine binary.
//
//   > LINE     sent to the engine (@DATA@ is replaced by the test data folder)
//   < LINE     the next line on standard output, exactly
//   ~ REGEX    the next line on standard output, matching the whole regular expression
//   % N TEXT   the next line on standard output: N characters long, beginning with TEXT (for lines
//              too long for a regular expression)
//   *          any number of lines, up to the line that matches the next expectation
//   + REGEX    any number of lines that each match the whole regular expression, up to the line
//              that matches the next expectation (thinking lines of unknown count, and no other)
//   ! REGEX    some line on standard error matches
//   sleep MS   pause before sending the next line
//   await REGEX  pause before sending the next line until a line on standard output matches the
//              whole regular expression (a move, a pong: what an interface waits for)
//   raw TEXT   sent without a line feed (C escapes \n, \0, \xHH are decoded)
//   fill N C   the character C N times, sent without a line feed
//   args A B   command-line arguments (@DATA@ replaced)
//   terminal   standard input and output are a terminal (a pseudo-terminal without echo), as
//              for a person who types the commands; otherwise they are pipes, as for an interface
//   # ...      comment
// After the last line the engine's input is closed; it must exit with status 0 within the timeout.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <poll.h>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct step_t {
    char kind; // '>', '<', '~', '%', '*', '+', '!', 's' (sleep), 'w' (await), 'r' (raw)
    std::string text;
};

struct transcript_t {
    bool terminal = false;
    std::vector<std::string> args;
    std::vector<step_t> steps;
};

std::string replace_data(std::string s) {
    const std::string key = "@DATA@";
    for (size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, key.size(), QUARN_TEST_DATA);
    return s;
}

std::string decode_escapes(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'n')
            out += '\n';
        else if (c == '0')
            out += '\0';
        else if (c == 't')
            out += '\t';
        else if (c == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

transcript_t read_transcript(const std::string &path) {
    transcript_t t;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "terminal") {
            t.terminal = true;
        } else if (line.rfind("args ", 0) == 0) {
            std::istringstream words(replace_data(line.substr(5)));
            for (std::string w; words >> w;) t.args.push_back(w);
        } else if (line.rfind("sleep ", 0) == 0) {
            t.steps.push_back({'s', line.substr(6)});
        } else if (line.rfind("await ", 0) == 0) {
            t.steps.push_back({'w', line.substr(6)});
        } else if (line.rfind("fill ", 0) == 0) {
            std::istringstream words(line.substr(5));
            size_t count = 0;
            char c = 0;
            if (!(words >> count >> c)) ADD_FAILURE() << path << ": cannot read line '" << line << "'";
            t.steps.push_back({'r', std::string(count, c)});
        } else if (line.rfind("raw ", 0) == 0) {
            t.steps.push_back({'r', decode_escapes(replace_data(line.substr(4)))});
        } else if (line == "*") {
            t.steps.push_back({'*', ""});
        } else if (line.size() >= 2 && std::strchr("><~!%+", line[0]) && line[1] == ' ') {
            std::string text = line.substr(2);
            if (line[0] == '>') text = replace_data(text);
            t.steps.push_back({line[0], text});
        } else if (line.size() == 1 && std::strchr("<>", line[0])) {
            t.steps.push_back({line[0], ""});
        } else {
            ADD_FAILURE() << path << ": cannot read line '" << line << "'";
        }
    }
    return t;
}

struct run_result_t {
    std::string out, err;
    int status = -1;
    bool timed_out = false;
    bool no_terminal = false; // the transcript wants a terminal and the system gives none
};

void drain(int fd, std::string *into) {
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) into->append(buf, static_cast<size_t>(n));
}

// A pseudo-terminal for the engine's standard input and output: the engine's side (returned, the
// other side in `control`) echoes nothing and writes line feeds as they are. -1 on failure.
int open_terminal(int &control) {
    control = posix_openpt(O_RDWR | O_NOCTTY);
    const int side = control >= 0 && !grantpt(control) && !unlockpt(control)
                         ? open(ptsname(control), O_RDWR | O_NOCTTY)
                         : -1;
    termios mode{};
    if (side >= 0 && !tcgetattr(side, &mode)) {
        mode.c_lflag &= ~tcflag_t(ECHO | ECHONL);
        mode.c_oflag &= ~tcflag_t(OPOST);
        if (!tcsetattr(side, TCSANOW, &mode)) return side;
    }
    if (side >= 0) close(side);
    if (control >= 0) close(control);
    return -1;
}
// Standard output as it arrives, for the steps that wait for a line of it.
struct watched_output_t {
    std::mutex lock;
    std::condition_variable grown;
    std::string text;
    bool closed = false;

    void drain(int fd) {
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
            std::lock_guard<std::mutex> hold(lock);
            text.append(buf, static_cast<size_t>(n));
            grown.notify_all();
        }
        std::lock_guard<std::mutex> hold(lock);
        closed = true;
        grown.notify_all();
    }

    // Waits until a whole line from `from` on matches; returns the offset after it, or npos when
    // the output ends or the time runs out first.
    size_t await(const std::regex &pattern, size_t from, std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
                if (std::regex_match(text.substr(from, end - from), pattern)) return end + 1;
            if (closed || !grown.wait_until(hold, deadline, [&] {
                    return closed || text.find('\n', from) != std::string::npos;
                }))
                return std::string::npos;
        }
    }
};

run_result_t run_engine(const transcript_t &t, int timeout_seconds) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return {};
    if (t.terminal) {
        // Both directions go through the terminal: the test writes and reads its control side.
        int control = -1;
        const int side = open_terminal(control);
        if (side < 0) {
            run_result_t none;
            none.no_terminal = true;
            return none;
        }
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
        in_pipe[0] = side;
        out_pipe[1] = dup(side);
        in_pipe[1] = control;
        out_pipe[0] = dup(control);
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(QUARN_BINARY));
        for (const auto &a : t.args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUARN_BINARY, argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    run_result_t r;
    watched_output_t out;
    std::thread out_reader([&] { out.drain(out_pipe[0]); });
    std::thread err_reader(drain, err_pipe[0], &r.err);
    signal(SIGPIPE, SIG_IGN);
    const auto start = std::chrono::steady_clock::now();
    size_t awaited = 0; // the output up to the line last awaited
    for (const step_t &s : t.steps) {
        if (s.kind == 's') std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(s.text)));
        // A line that never comes leaves the rest unsent; the comparison then tells what is missing.
        if (s.kind == 'w' && awaited != std::string::npos)
            awaited = out.await(std::regex(s.text), awaited, start + std::chrono::seconds(timeout_seconds));
        if (s.kind == 'w' && awaited == std::string::npos) break;
        std::string data = s.kind == '>' ? s.text + "\n" : s.kind == 'r' ? s.text : "";
        for (size_t done = 0; done < data.size();) {
            ssize_t n = ::write(in_pipe[1], data.data() + done, data.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    // The end of input: a terminal's end-of-file character (the engine's side stays open until it
    // exits, and reading the control side then fails), or the pipe closed.
    if (t.terminal) {
        const char end_of_file = 4;
        if (::write(in_pipe[1], &end_of_file, 1) != 1) kill(pid, SIGKILL);
    } else {
        close(in_pipe[1]);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out_reader.join();
    err_reader.join();
    if (t.terminal) close(in_pipe[1]);
    r.out = out.text;
    close(out_pipe[0]);
    close(err_pipe[0]);
    r.status = status;
    return r;
}

std::vector<std::string> split_lines(const std::string &s) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(s);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Compares the output with the expectations; returns an empty text when they agree.
std::string compare(const transcript_t &t, const run_result_t &r) {
    std::vector<std::string> out = split_lines(r.out);
    size_t at = 0;
    bool skipping = false;
    std::optional<std::regex> filler;
    auto skip_filler = [&](auto &&expected) {
        while (filler && at < out.size() && !expected(out[at]) && std::regex_match(out[at], *filler)) at++;
        filler.reset();
    };
    for (const step_t &s : t.steps) {
        if (s.kind == '*') {
            skipping = true;
            continue;
        }
        if (s.kind == '+') {
            filler.emplace(s.text);
            continue;
        }
        if (s.kind == '!') {
            bool found = false;
            for (const auto &line : split_lines(r.err))
                found = found || std::regex_search(line, std::regex(s.text));
            if (!found) return "no stderr line matches '" + s.text + "'";
            continue;
        }
        if (s.kind != '<' && s.kind != '~' && s.kind != '%') continue;
        auto matches = [&](const std::string &line) {
            if (s.kind == '%') {
                const size_t space = s.text.find(' ');
                const std::string prefix = space == std::string::npos ? "" : s.text.substr(space + 1);
                return line.size() == std::stoul(s.text) && line.rfind(prefix, 0) == 0;
            }
            return s.kind == '<' ? line == s.text : std::regex_match(line, std::regex(s.text));
        };
        while (skipping && at < out.size() && !matches(out[at])) at++;
        skipping = false;
        skip_filler(matches);
        if (at >= out.size()) return "output ended; expected '" + s.text + "'";
        if (!matches(out[at]))
            return "line " + std::to_string(at + 1) + ": got '" + out[at] + "', expected '" + s.text + "'";
        at++;
    }
    skip_filler([](const std::string &) { return false; });
    if (!skipping && at < out.size())
        return "unexpected line " + std::to_string(at + 1) + ": '" + out[at] + "'";
    return "";
}

std::vector<std::string> transcript_files() {
    std::vector<std::string> files;
    std::string dir = std::string(QUARN_TEST_DATA) + "/protocol";
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".txt") files.push_back(name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

class Transcript : public testing::TestWithParam<std::string> {};

TEST_P(Transcript, Matches) {
    std::string path = std::string(QUARN_TEST_DATA) + "/protocol/" + GetParam();
    transcript_t t = read_transcript(path);
    run_result_t r = run_engine(t, 120);
    if (r.no_terminal) GTEST_SKIP() << "no pseudo-terminal here (posix_openpt)";
    ASSERT_FALSE(r.timed_out) << "engine did not exit; output so far:\n" << r.out;
    ASSERT_TRUE(WIFEXITED(r.status)) << "engine died with signal " << WTERMSIG(r.status) << "\n" << r.err;
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    std::string diff = compare(t, r);
    EXPECT_EQ(diff, "") << "output:\n" << r.out << "\nstderr:\n" << r.err;
}

std::string case_name(const testing::TestParamInfo<std::string> &info) {
    std::string n = info.param.substr(0, info.param.size() - 4);
    for (char &c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Protocol, Transcript, testing::ValuesIn(transcript_files()), case_name);

} // namespace
