// Parsers of the movement description language and the leaper/stepper tables they fill.
//
// The texts come from user variant files, so every read is bounds-checked against the view and
// every write goes to a table entry whose number was checked against the table size. A text that
// cannot be read gives 0 and leaves the tables as they were.
#include "pieces/movement.h"
#include "board/text.h"

#include <algorithm>
#include <cstdlib>

movement_tables_t movement;

namespace {

constexpr size_t npos = std::string_view::npos;
// Offsets are capped here: no board has more than 16 files or ranks, so an offset of 16 already
// misses the board from every square, and the cap keeps huge numbers from overflowing.
constexpr int OFFSET_CAP = 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t skip_blanks(std::string_view t, size_t pos) {
    while (pos < t.size() && is_blank(t[pos])) pos++;
    return pos;
}

bool starts_with_at(std::string_view t, size_t pos, std::string_view word) {
    return pos <= t.size() && t.substr(pos).starts_with(word);
}

std::string_view trim_front(std::string_view t) { return t.substr(skip_blanks(t, 0)); }

struct pair_t {
    int x = 0, y = 0;
};

// Reads an optionally signed decimal number at pos (after blanks); false when there is no digit.
bool read_number(std::string_view t, size_t &pos, int &value) {
    pos = skip_blanks(t, pos);
    bool negative = false;
    if (pos < t.size() && t[pos] == '-') {
        negative = true;
        pos = skip_blanks(t, pos + 1);
    }
    if (pos >= t.size() || !is_digit(t[pos])) return false;
    int v = 0;
    for (; pos < t.size() && is_digit(t[pos]); pos++) v = std::min(v * 10 + (t[pos] - '0'), OFFSET_CAP);
    value = negative ? -v : v;
    return true;
}

// Reads the next pair "(x,y)" at or after pos: extra opening parentheses and blanks are allowed.
// On success pos ends after the pair's ')', any further ')' and blanks.
bool read_pair(std::string_view t, size_t &pos, pair_t &pair) {
    size_t p = t.find('(', pos);
    if (p == npos) return false;
    while (p < t.size() && (t[p] == '(' || is_blank(t[p]))) p++;
    if (!read_number(t, p, pair.x)) return false;
    p = skip_blanks(t, p);
    if (p >= t.size() || t[p] != ',') return false;
    if (!read_number(t, ++p, pair.y)) return false;
    p = skip_blanks(t, p);
    if (p >= t.size() || t[p] != ')') return false;
    while (p < t.size() && (t[p] == ')' || is_blank(t[p]))) p++;
    pos = p;
    return true;
}

uint8_t definition_of(int x, int y) {
    if (x < 0 || y < 0 || x > 15 || y > 15) return NO_DEFINITION;
    return static_cast<uint8_t>(x | y << 4);
}

// Adds the destination (f + dx, r + dy) to every board square's entry of one leaper table.
void add_offset(bb_slot_t *table, int dx, int dy) {
    const int files = geometry.board_files, ranks = geometry.board_ranks;
    for (int r = 0; r < ranks; r++) {
        const int to_rank = r + dy;
        if (to_rank < 0 || to_rank >= ranks) continue;
        for (int f = 0; f < files; f++) {
            const int to_file = f + dx;
            if (to_file < 0 || to_file >= files) continue;
            table[f + r * files] |= u128(1) << (to_file + to_rank * files);
        }
    }
}

void fill_symmetric(int n, pair_t p) {
    const int x = std::abs(p.x), y = std::abs(p.y);
    const int offsets[8][2] = {{x, y}, {x, -y}, {-x, y}, {-x, -y}, {y, x}, {y, -x}, {-y, x}, {-y, -x}};
    for (const auto &o : offsets) add_offset(movement.leaper_table[n], o[0], o[1]);
}

// White moves up the board, Black the mirror image.
void fill_one_way(int n, pair_t p) {
    add_offset(movement.leaper_table[n], p.x, p.y);
    add_offset(movement.leaper_table_black[n], p.x, -p.y);
}

// A new leaper with empty tables, or -1 when the table is full.
int make_leaper() {
    if (movement.leaper_count >= MAX_LEAPERS) return -1;
    const int n = movement.leaper_count++;
    std::fill(std::begin(movement.leaper_table[n]), std::end(movement.leaper_table[n]), 0);
    std::fill(std::begin(movement.leaper_table_black[n]), std::end(movement.leaper_table_black[n]), 0);
    movement.leaper_definition[n] = NO_DEFINITION;
    movement.one_way_leapers &= static_cast<uint16_t>(~(1u << n));
    return n;
}

// An existing symmetric leaper of exactly the pair (x,y) (in either order), or -1.
int find_leaper(pair_t p) {
    const uint8_t d1 = definition_of(p.x, p.y), d2 = definition_of(p.y, p.x);
    if (d1 == NO_DEFINITION) return -1;
    for (int i = 0; i < movement.leaper_count; i++) {
        if (movement.one_way_leapers >> i & 1) continue;
        if (movement.leaper_definition[i] == d1 || movement.leaper_definition[i] == d2) return i;
    }
    return -1;
}

// The leaper of one symmetric pair, reused when it exists; -1 when the table is full.
int symmetric_leaper(pair_t p) {
    p = {std::abs(p.x), std::abs(p.y)};
    int n = find_leaper(p);
    if (n >= 0) return n;
    if ((n = make_leaper()) < 0) return -1;
    movement.leaper_definition[n] = definition_of(p.x, p.y);
    fill_symmetric(n, p);
    return n;
}

// Undoes the leapers made by a text that turned out unusable, so nothing half-done remains.
struct leaper_checkpoint_t {
    int count = movement.leaper_count;
    uint16_t one_way = movement.one_way_leapers;
    void restore() const {
        movement.leaper_count = count;
        movement.one_way_leapers = one_way;
    }
};

// Reads the pair after the first occurrence of `mark` and gets its symmetric leaper.
// Returns 0 when the text has no such mark, -1 when no leaper can be had, 1 with `n` set.
int section_leaper(std::string_view t, char mark, int &n, bool &unreadable) {
    size_t pos = t.find(mark);
    if (pos == npos) return 0;
    pair_t p;
    if (!read_pair(t, pos, p)) {
        unreadable = true;
        return 0;
    }
    n = symmetric_leaper(p);
    return n < 0 ? -1 : 1;
}

move_flags_t parse_symmetric_leap(std::string_view t) {
    const leaper_checkpoint_t checkpoint;
    // The main section ends where the second stage or the mask begins.
    const std::string_view main_section = t.substr(0, std::min(t.find('+'), t.find('&')));
    int n;
    if (t.find('|') != npos) {
        // Several pairs: always a leaper of its own.
        if ((n = make_leaper()) < 0) return MOVE_FLAGS_FAILED;
        size_t pos = 0;
        int pairs = 0;
        for (pair_t p; read_pair(main_section, pos, p); pairs++) fill_symmetric(n, p);
        if (pairs == 0) {
            checkpoint.restore();
            return 0;
        }
    } else {
        size_t pos = 0;
        pair_t p;
        if (!read_pair(main_section, pos, p)) return 0;
        if ((n = symmetric_leaper(p)) < 0) return MOVE_FLAGS_FAILED;
    }
    move_flags_t result = static_cast<move_flags_t>(n) << 16 | MF_LEAPER;

    bool unreadable = false;
    int s = 0, m = 0;
    const int second = section_leaper(t, '+', s, unreadable);
    const int mask = second < 0 ? 0 : section_leaper(t, '&', m, unreadable);
    if (second < 0 || mask < 0) {
        checkpoint.restore();
        return MOVE_FLAGS_FAILED;
    }
    if (unreadable) {
        checkpoint.restore();
        return 0;
    }
    if (second > 0) result |= static_cast<move_flags_t>(s) << 20 | MF_TWO_STAGE;
    if (mask > 0) result |= static_cast<move_flags_t>(m) << 24 | MF_MASKED;
    return result;
}

// A one-way leaper of one pair for the second stage or mask of an "aleap": an existing symmetric
// leaper of the pair serves when there is one.
int one_way_section_leaper(pair_t p) {
    int n = find_leaper(p);
    if (n >= 0) return n;
    if ((n = make_leaper()) < 0) return -1;
    movement.one_way_leapers |= static_cast<uint16_t>(1u << n);
    movement.leaper_definition[n] = definition_of(p.x, p.y);
    fill_one_way(n, p);
    return n;
}

// "aleap": the separator before each pair says what it is for: blank or '|' (or anything else)
// a destination of the main leaper, '+' the second stage, '&' the mask. Only the first '+' pair
// and the first '&' pair count; later ones are ignored.
move_flags_t parse_asymmetric_leap(std::string_view t) {
    const leaper_checkpoint_t checkpoint;
    const int n = make_leaper();
    if (n < 0) return MOVE_FLAGS_FAILED;
    movement.one_way_leapers |= static_cast<uint16_t>(1u << n);

    int s = -1, m = -1, main_pairs = 0;
    char separator = ' ';
    size_t pos = 0;
    for (pair_t p; read_pair(t, pos, p);) {
        if (separator == '+' || separator == '&') {
            int &k = separator == '+' ? s : m;
            if (k < 0 && (k = one_way_section_leaper(p)) < 0) {
                checkpoint.restore();
                return MOVE_FLAGS_FAILED;
            }
        } else {
            movement.leaper_definition[n] = main_pairs == 0 ? definition_of(p.x, p.y) : NO_DEFINITION;
            fill_one_way(n, p);
            main_pairs++;
        }
        separator = pos < t.size() ? t[pos] : ' ';
    }
    if (main_pairs == 0) {
        checkpoint.restore();
        return 0;
    }
    move_flags_t result = static_cast<move_flags_t>(n) << 16 | MF_LEAPER | MF_ASYMMETRIC;
    if (s >= 0) result |= static_cast<move_flags_t>(s) << 20 | MF_TWO_STAGE;
    if (m >= 0) result |= static_cast<move_flags_t>(m) << 24 | MF_MASKED;
    return result;
}

struct direction_word_t {
    std::string_view word;
    int shift;
};
// Two-letter forms first, so that "NE" is not read as "N".
constexpr direction_word_t direction_words[] = {{"NE", 3}, {"NW", 21}, {"SE", 9}, {"SW", 15},
                                                {"N", 0},  {"E", 6},   {"S", 12}, {"W", 18}};

} // namespace

void reset_movement_tables() {
    movement.leaper_count = 0;
    movement.stepper_count = 1;
    movement.one_way_leapers = 0;
    std::fill(std::begin(movement.stepper_steps), std::end(movement.stepper_steps), 0);
}

move_flags_t parse_movement(std::string_view text) {
    text = trim_front(text);
    if (text.empty() || text.starts_with("none")) return 0;
    if (text.starts_with("slide") || text.starts_with("hop")) return parse_slider(text);
    if (text.starts_with("step")) return parse_stepper(text);
    if (text.starts_with("aleap") || text.starts_with("leap")) return parse_leaper(text);
    return 0;
}

move_flags_t parse_slider(std::string_view text) {
    text = trim_front(text);
    move_flags_t result = 0;
    int shift = 0;
    for (size_t pos = 0; pos < text.size(); pos++) {
        if (starts_with_at(text, pos, "hop")) shift = 4;
        if (starts_with_at(text, pos, "slide")) shift = 0;
        switch (text[pos]) {
        case ')':
            shift = 0;
            break;
        case 'H':
            result |= LINE_H << shift;
            break;
        case 'V':
            result |= LINE_V << shift;
            break;
        case 'D':
            result |= LINE_D << shift;
            break;
        case 'A':
            result |= LINE_A << shift;
            break;
        default:
            break;
        }
    }
    return result;
}

move_flags_t parse_stepper(std::string_view text) {
    if (movement.stepper_count > MAX_STEPPERS) return 0;
    text = trim_front(text);
    if (!text.starts_with("step") || text.size() < 5 || !is_blank(text[4])) return 0;

    uint32_t word = 0;
    for (size_t pos = skip_blanks(text, 5); pos < text.size();) {
        // A count is one digit 1..7. Longer or larger numbers are clamped to 7 and 0 adds
        // nothing, so a count never spills into the neighbouring direction's field.
        uint32_t count = 1;
        if (is_digit(text[pos])) {
            count = 0;
            for (; pos < text.size() && is_digit(text[pos]); pos++)
                count = std::min(count * 10 + (text[pos] - '0'), 7u);
        }
        int shift = 0; // anything unrecognised counts as N
        for (const auto &d : direction_words)
            if (starts_with_at(text, pos, d.word)) {
                shift = d.shift;
                break;
            }
        word |= count << shift;
        const size_t comma = text.find(',', pos);
        if (comma == npos) break;
        pos = skip_blanks(text, comma + 1);
    }
    const int n = movement.stepper_count++;
    movement.stepper_steps[n] = word;
    return static_cast<move_flags_t>(n) << 8;
}

move_flags_t parse_leaper(std::string_view text) {
    if (movement.leaper_count >= MAX_LEAPERS) return MOVE_FLAGS_FAILED;
    text = trim_front(text);
    if (text.starts_with("aleap")) return parse_asymmetric_leap(text.substr(5));
    if (text.starts_with("leap")) return parse_symmetric_leap(text.substr(4));
    return 0;
}
