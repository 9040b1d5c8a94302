// Reads variants from the configuration file.
#include "variants/variant_file.h"

#include <cstdio>
#include <cstring>

variant_file_state_t variant_file_state;

namespace {

constexpr int MAX_FILE_LINE = 4095;

// Reads one line of at most MAX_FILE_LINE characters (a longer line is cut and its rest skipped),
// removes the comment and trailing white space. False at end of file.
bool read_clean_line(std::FILE *file, std::string &line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < MAX_FILE_LINE) line.push_back(static_cast<char>(c));
    }
    if (!any) return false;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && std::strchr(" \t\r\n\v\f", line.back())) line.pop_back();
    return true;
}

} // namespace

void scan_variant_names(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (!file) return;
    std::vector<std::string> names;
    std::string line;
    while (read_clean_line(file, line)) {
        if (line.compare(0, 8, "Variant:") != 0) continue;
        size_t start = line.find_first_not_of(" \t", 8);
        names.push_back(start == std::string::npos ? std::string() : line.substr(start));
    }
    std::fclose(file);
    variant_file_state.names = std::move(names);
}

game_t *file_variant() { return nullptr; }
