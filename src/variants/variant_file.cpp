// Reads variants from the configuration file: the scan of variant names, and the builder that
// turns one variant's lines into calls of the variant builder.
//
// The file is written by users, so every value is checked before it reaches a table: unusable
// lines are skipped with a message on standard error, and a board the engine cannot hold makes
// the build fail. Nothing is ever written outside the piece, zone or movement tables.
#include "variants/variant_file.h"
#include "board/text.h"

#include "variants/betza.h"
#include "variants/catalogue_support.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "eval/piece_analysis.h"
#include "pieces/builder.h"
#include "pieces/move_tables.h"
#include "pieces/movement.h"

variant_file_state_t variant_file_state;

namespace {

constexpr std::string_view DEFAULT_XBOARD_PIECES = "(PNBRQFEACWMOHIJGDVLSUKpnbrqfeacwmohijgdvlsuk)";
constexpr size_t MAX_XBOARD_PIECES = 49;
// xboard takes a piece table of six types a side at least.
constexpr size_t MIN_XBOARD_PIECES = 12;

enum class line_t { ok, too_long, end };

std::string_view trim(std::string_view t) {
    while (!t.empty() && is_blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && is_blank(t.back())) t.remove_suffix(1);
    return t;
}

// Reads one line up to its line feed and removes the comment and trailing white space. A line
// longer than the limit is read to its end and reported as too long.
line_t read_clean_line(std::FILE *file, std::string &line) {
    line.clear();
    int c;
    bool any = false, too_long = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < MAX_VARIANT_FILE_LINE)
            line.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
    if (!any) return line_t::end;
    if (too_long) return line_t::too_long;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && is_blank(line.back())) line.pop_back();
    return line_t::ok;
}

// The value after a keyword at the very start of the line, white space skipped; false when the
// line does not begin with the keyword.
bool keyword_value(std::string_view line, std::string_view keyword, std::string_view &value) {
    if (!line.starts_with(keyword)) return false;
    value = line.substr(keyword.size());
    while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
    return true;
}

// The text between the first double quote at or after `from` and the next one.
bool quoted(std::string_view t, size_t from, std::string_view &text, size_t &end) {
    const size_t open = t.find('"', from);
    if (open == std::string_view::npos) return false;
    const size_t close = t.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    text = t.substr(open + 1, close - open - 1);
    end = close + 1;
    return true;
}

// A decimal integer at the start of t (after blanks), clamped to int; false without digits.
bool read_int(std::string_view t, long &value, std::string_view *rest = nullptr) {
    const std::string copy(t);
    char *end = nullptr;
    errno = 0;
    value = std::strtol(copy.c_str(), &end, 10);
    if (end == copy.c_str()) return false;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    if (rest) *rest = t.substr(static_cast<size_t>(end - copy.c_str()));
    return true;
}

struct zone_t {
    std::string name;
    bb_slot_t squares = 0;
};

struct piece_record_t {
    std::string name, notation, symbol, promotion;
    move_flags_t move = 0, capture = 0, special = 0;
    bool capture_given = false;
    uint8_t flags = 0;
    int value = 0;
    bb_slot_t special_zone = 0, promotion_zone = 0;
    int line = 0, promotion_line = 0, symbol_line = 0, flags_line = 0;
};

struct reader_t {
    const char *path = "";
    int line = 0;
    game_t *game = nullptr;
    std::vector<zone_t> zones;
    piece_record_t piece;
    bool in_piece = false;
    bool pieces_added = false;
    bool failed = false;
};

void report_line(const reader_t &r, int line, const char *format, va_list args) {
    char reason[512];
    std::vsnprintf(reason, sizeof reason, format, args);
    std::fprintf(stderr, "%s:%d: %s\n", r.path, line, reason);
    // The interface shows each message in a window of its own: the first few only.
    if (variant_file_state.report_out && variant_file_state.reports_told++ < MAX_REPORTS_TOLD)
        variant_file_state.report_out("%s:%d: %s\n", r.path, line, reason);
}

// Tells the user about a line that cannot be used as written: "path:line: what was done".
void report_at(const reader_t &r, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
void report_at(const reader_t &r, int line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    report_line(r, line, format, args);
    va_end(args);
}

// As report_at, for the line being read.
void report(const reader_t &r, const char *format, ...) __attribute__((format(printf, 2, 3)));
void report(const reader_t &r, const char *format, ...) {
    va_list args;
    va_start(args, format);
    report_line(r, r.line, format, args);
    va_end(args);
}

std::string printable(std::string_view t) { return std::string(t.substr(0, 40)); }

// ---- Board, texts, zones and rules -------------------------------------------------------------

// A board of one rank has no room for the evaluation's rank before the last, nor for Black's
// castling on a rank of its own.
bool board_size_accepted(int files, int ranks) {
    return files >= 1 && ranks >= 2 && files <= MAX_FILES && ranks <= MAX_RANKS &&
           files * ranks <= MAX_SQUARES && (files > 7 || ranks > 7);
}

// A whole decimal number of at most three digits, so that no size wraps around on the way in.
bool read_size(std::string_view t, int &value) {
    if (t.empty() || t.size() > 3) return false;
    value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "files x ranks" and nothing else: "8x8x8" or "8x8 board" would otherwise be read as 8x8.
void on_board(reader_t &r, std::string_view value) {
    int files = 0, ranks = 0;
    const size_t x = value.find('x');
    if (x == std::string_view::npos || !read_size(value.substr(0, x), files) ||
        !read_size(value.substr(x + 1), ranks)) {
        report(r, "cannot read board size '%s' (files x ranks, as in 10x8)", printable(value).c_str());
        r.failed = true;
        return;
    }
    if (!board_size_accepted(files, ranks)) {
        report(r,
               "board %dx%d refused: at most 16 files, 16 ranks and 128 squares, at least 2 ranks, and more "
               "than 7 "
               "files or ranks",
               files, ranks);
        r.failed = true;
        return;
    }
    // The pieces defined so far refer to movement tables that a new board size starts afresh.
    if (r.pieces_added || r.in_piece) {
        report(r, "Board line after the first piece; the board must come first");
        r.failed = true;
        return;
    }
    set_board_size(r.game, files, ranks);
    reset_movement_tables();
}

void on_fen(reader_t &r, std::string_view value) {
    std::string_view fen;
    size_t end;
    if (!quoted(value, 0, fen, end)) {
        report(r, "FEN line without a quoted position, line skipped");
        return;
    }
    r.game->start_fen = std::string(fen);
    if (r.game->xboard_pieces.empty()) r.game->xboard_pieces = std::string(DEFAULT_XBOARD_PIECES);
}

// The interface's piece table: a character for each of its piece types, White's half and then
// Black's, a letter for a type the variant plays and a dot for one it lacks. It goes into the
// "setup" line between parentheses, so anything else (a ")" or a blank) would break that line.
void on_xboard_pieces(reader_t &r, std::string_view value) {
    std::string_view pieces;
    size_t end;
    if (!quoted(value, 0, pieces, end)) {
        report(r, "piece string without double quotes, line skipped");
        return;
    }
    for (char c : pieces)
        if (c != '.' && !std::isalpha(static_cast<unsigned char>(c))) {
            report(r, "piece string '%s' refused: letters and dots only, line skipped",
                   printable(pieces).c_str());
            return;
        }
    const size_t most = (MAX_XBOARD_PIECES - 2) & ~size_t(1);
    if (pieces.size() < MIN_XBOARD_PIECES || pieces.size() > most || pieces.size() % 2 ||
        pieces.find_first_not_of('.') == std::string_view::npos) {
        report(r,
               "piece string of %zu characters refused: an even number from %zu to %zu, White's half "
               "and then Black's, with letters, line skipped",
               pieces.size(), MIN_XBOARD_PIECES, most);
        return;
    }
    std::string text;
    text.reserve(pieces.size() + 2);
    text.push_back('(');
    text.append(pieces);
    text.push_back(')');
    r.game->xboard_pieces = text;
}

// A square "file letter, rank number"; the number counts from 1 on boards of at most 8 files and
// 8 ranks and from 0 on larger ones. False for text that names no square; off-board squares are
// readable but give -1.
bool zone_square(std::string_view item, int &square) {
    item = trim(item);
    if (item.size() < 2) return false;
    long number;
    if (!read_int(item.substr(1), number)) return false;
    const int files = geometry.board_files, ranks = geometry.board_ranks;
    const long rank = files <= 8 && ranks <= 8 ? number - 1 : number;
    const int file = item[0] - 'a';
    square = file >= 0 && file < files && rank >= 0 && rank < ranks
                 ? make_square(file, static_cast<int>(rank))
                 : -1;
    return true;
}

void on_zone(reader_t &r, std::string_view value) {
    const size_t equals = value.find('=');
    if (equals == std::string_view::npos) {
        report(r, "Zone line without '=', line skipped");
        return;
    }
    if (r.zones.size() >= MAX_VARIANT_ZONES) {
        report(r, "more than %zu zones, line skipped", MAX_VARIANT_ZONES);
        return;
    }
    zone_t zone;
    zone.name = std::string(trim(value.substr(0, equals)));
    std::string_view list = value.substr(equals + 1);
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (trim(item).empty()) continue;
        int square;
        if (!zone_square(item, square))
            report(r, "cannot read square '%s' in zone '%s', square ignored", printable(trim(item)).c_str(),
                   zone.name.c_str());
        else if (square >= 0)
            zone.squares |= geometry.square_bb[square];
    }
    r.zones.push_back(std::move(zone));
}

// The first zone, in order of definition, whose name begins the reference.
const zone_t *find_zone(const reader_t &r, std::string_view reference) {
    for (const zone_t &zone : r.zones)
        if (reference.starts_with(zone.name)) return &zone;
    return nullptr;
}

void on_rule(reader_t &r, std::string_view value) {
    int16_t *score = nullptr;
    if (value.starts_with("checkmate"))
        score = &r.game->checkmate_score;
    else if (value.starts_with("stalemate"))
        score = &r.game->stalemate_score;
    else if (value.starts_with("repeat3"))
        score = &r.game->repetition_score;
    else if (value.starts_with("loneking"))
        score = &r.game->loneking_score;
    const bool taboo = value.find("taboo") != std::string_view::npos;
    if (taboo) set_rule_flags(r.game, RULE_TABOO);
    if (!score) {
        if (!taboo) report(r, "unknown rule '%s', line skipped", printable(value).c_str());
        return;
    }
    const struct {
        std::string_view word;
        int16_t score;
    } outcomes[] = {
        {"loss", SCORE_LOSS}, {"win", SCORE_WIN}, {"draw", SCORE_DRAW}, {"illegal", SCORE_ILLEGAL}};
    for (const auto &o : outcomes)
        if (value.find(o.word) != std::string_view::npos) {
            *score = o.score;
            return;
        }
    report(r, "rule without loss, win, draw or illegal, score unchanged");
}

// ---- Pieces ------------------------------------------------------------------------------------

// The letter the builder's calls use for the piece: White's letter, or Black's for a Black-only
// piece (symbol ",x").
char piece_letter(const std::string &symbol) {
    if (symbol.empty()) return 0;
    return symbol[0] == ',' ? (symbol.size() > 1 ? symbol[1] : 0) : symbol[0];
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A symbol the position text and the move text can carry: White's letter, Black's after a comma,
// or one of the two alone ("N,n", "N", ",n"). Digits, '/', '[', ']', '@' and the like mean
// something else there.
bool symbol_readable(std::string_view symbol) {
    const size_t comma = symbol.find(',');
    const std::string_view white = symbol.substr(0, comma);
    const std::string_view black =
        comma == std::string_view::npos ? std::string_view() : symbol.substr(comma + 1);
    if (white.empty() && black.empty()) return false;
    return white.size() <= 1 && black.size() <= 1 && (white.empty() || is_letter(white[0])) &&
           (black.empty() || is_letter(black[0]));
}

// The notation's first character is the letter of promotions and drops in move text; a space
// marks a piece written without a letter, as pawns are.
bool notation_readable(std::string_view notation) {
    return !notation.empty() && (notation[0] == ' ' || is_letter(notation[0]));
}

void complete_piece(reader_t &r) {
    if (!r.in_piece) return;
    r.in_piece = false;
    piece_record_t &p = r.piece;
    if (!symbol_readable(p.symbol) || !notation_readable(p.notation)) {
        report_at(r, p.symbol_line ? p.symbol_line : p.line,
                  "piece '%s' needs letters for its symbol (as in \"N,n\") and notation, not \"%s\", \"%s\"; "
                  "piece not added",
                  p.name.c_str(), printable(p.notation).c_str(), printable(p.symbol).c_str());
        return;
    }
    // Castling moves a royal piece; the partner is whatever unmoved piece stands on the other
    // origin square and needs no flag.
    if ((p.flags & PF_CASTLE) && !(p.flags & PF_ROYAL)) {
        report_at(r, p.flags_line, "castle flag of piece '%s' ignored: only a royal piece castles",
                  p.name.c_str());
        p.flags &= static_cast<uint8_t>(~PF_CASTLE);
    }
    const char letter[2] = {piece_letter(p.symbol), 0};
    for (char c : p.promotion)
        if (const char name[2] = {c, 0}; find_piece(r.game, name) < 0)
            report_at(r, p.promotion_line,
                      "promotion letter '%c' of piece '%s' names no piece defined before it, ignored", c,
                      p.name.c_str());
    const int earlier = find_piece(r.game, letter);

    if (!add_piece(r.game, p.move, p.capture_given ? p.capture : p.move, p.flags, p.promotion_zone,
                   p.promotion.c_str(), p.name.c_str(), p.symbol.c_str(), p.notation.c_str())) {
        report_at(r, p.line, "more than %d piece types, piece '%s' not added", MAX_PIECE_TYPES,
                  p.name.c_str());
        return;
    }
    r.pieces_added = true;
    // The builder finds a type by its first letter match, so the calls below would change the
    // earlier piece instead of this one.
    if (earlier >= 0) {
        report_at(r, p.line,
                  "letter '%c' of piece '%s' already belongs to '%s'; its value and special move are ignored",
                  letter[0], p.name.c_str(), r.game->pieces.piece_name[earlier].c_str());
        return;
    }
    if (p.special) (void)set_special_move(r.game, letter, p.special_zone, p.special);
    (void)set_piece_value(r.game, letter, p.value);
}

void on_piece(reader_t &r, std::string_view value) {
    complete_piece(r);
    r.piece = piece_record_t{};
    r.piece.name = std::string(value);
    r.piece.line = r.line;
    r.in_piece = true;
}

// The numbering state of the movement tables, so that a refused text leaves no table entry used.
struct movement_checkpoint_t {
    int leapers = movement.leaper_count, steppers = movement.stepper_count;
    uint16_t one_way = movement.one_way_leapers;
    void restore() const {
        movement.leaper_count = leapers;
        movement.stepper_count = steppers;
        movement.one_way_leapers = one_way;
    }
};

// Adds a parsed movement text to a descriptor. Slider and hopper lines combine freely, but one
// descriptor holds only one leap part and one stepper number: ORing a second would name some other
// table entry.
bool add_movement(reader_t &r, move_flags_t &into, std::string_view text, const char *keyword) {
    const std::string copy(text);
    const movement_checkpoint_t checkpoint;
    const move_flags_t parsed = parse_movement(copy);
    if (parsed == MOVE_FLAGS_FAILED) {
        report(r, "no room for another leaper (at most %d per variant), %s line skipped", MAX_LEAPERS,
               keyword);
        return false;
    }
    if (parsed == 0 && !trim(text).starts_with("none")) {
        report(r, "cannot read movement '%s' (or the stepper table is full), %s line skipped",
               printable(text).c_str(), keyword);
        return false;
    }
    if (((into & MF_LEAP_PART) && (parsed & MF_LEAP_PART)) ||
        ((into & MF_STEPPER) && (parsed & MF_STEPPER))) {
        checkpoint.restore();
        report(r,
               "a second leap or step text cannot be combined with the first; list all pairs or steps in one "
               "text, %s line skipped",
               keyword);
        return false;
    }
    into |= parsed;
    return true;
}

void on_move(reader_t &r, std::string_view value) { add_movement(r, r.piece.move, value, "Move"); }

void on_capture(reader_t &r, std::string_view value) {
    if (add_movement(r, r.piece.capture, value, "Capture")) r.piece.capture_given = true;
}

void on_special(reader_t &r, std::string_view value) {
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) {
        report(r, "Special line without ',', line skipped");
        return;
    }
    const zone_t *zone = find_zone(r, value.substr(0, comma));
    if (!zone) {
        report(r, "unknown zone '%s' in Special line, line skipped",
               printable(trim(value.substr(0, comma))).c_str());
        return;
    }
    if (add_movement(r, r.piece.special, value.substr(comma + 1), "Special"))
        r.piece.special_zone = zone->squares & geometry.board_mask;
}

void on_symbol(reader_t &r, std::string_view value) {
    std::string_view notation, symbol;
    size_t end;
    if (!quoted(value, 0, notation, end)) {
        report(r, "Symbol line without a quoted text, line skipped");
        return;
    }
    r.piece.notation = std::string(notation);
    if (quoted(value, end, symbol, end)) r.piece.symbol = std::string(symbol);
    r.piece.symbol_line = r.line;
}

void on_promotion(reader_t &r, std::string_view value) {
    const size_t comma = value.find(',');
    const size_t quote = value.find('"', comma == std::string_view::npos ? 0 : comma);
    if (comma == std::string_view::npos || quote == std::string_view::npos) {
        report(r, "Promotion line without ',' or quoted letters, line skipped");
        return;
    }
    const zone_t *zone = find_zone(r, value.substr(0, comma));
    if (!zone) {
        report(r, "unknown zone '%s' in Promotion line, line skipped",
               printable(trim(value.substr(0, comma))).c_str());
        return;
    }
    std::string_view letters = value.substr(quote + 1);
    letters = letters.substr(0, letters.find('"'));
    r.piece.promotion_zone = zone->squares & geometry.board_mask;
    r.piece.promotion = std::string(letters);
    r.piece.promotion_line = r.line;
}

void on_flags(reader_t &r, std::string_view value) {
    const struct {
        std::string_view word;
        uint8_t bit;
    } words[] = {{"royal", PF_ROYAL}, {"castle", PF_CASTLE}, {"set_ep", PF_SET_EP}, {"take_ep", PF_TAKE_EP}};
    r.piece.flags_line = r.line;
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view word = trim(value.substr(0, comma));
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        bool known = false;
        for (const auto &w : words)
            if (word.starts_with(w.word)) {
                r.piece.flags |= w.bit;
                known = true;
            }
        if (!known && !word.empty()) report(r, "unknown flag '%s' ignored", printable(word).c_str());
    }
}

void on_value(reader_t &r, std::string_view value) {
    long v;
    if (!read_int(value, v)) {
        report(r, "cannot read value '%s', line skipped", printable(value).c_str());
        return;
    }
    // Beyond this bound a few pieces would add up to a score the search takes for a mate.
    if (v < -MAX_PIECE_VALUE || v > MAX_PIECE_VALUE)
        report(r, "value %ld outside -%d..%d, bounded", v, MAX_PIECE_VALUE, MAX_PIECE_VALUE);
    r.piece.value = static_cast<int>(std::clamp<long>(v, -MAX_PIECE_VALUE, MAX_PIECE_VALUE));
}

// "Castling: e1 g1 h1": the king's square, its destination and its partner's square of one
// castling of White, on one rank of White's half; Black castles the same way on the mirrored rank.
// The partner lands beside the king's destination on the inner side. Replaces the castling on
// that side of the king (an 8x8 board starts with normal chess's, other boards with none).
void on_castling(reader_t &r, std::string_view value) {
    int squares[3];
    size_t at = 0;
    for (int &square : squares) {
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == ',')) at++;
        size_t end = at;
        while (end < value.size() && value[end] != ' ' && value[end] != '\t' && value[end] != ',') end++;
        if (!zone_square(value.substr(at, end - at), square) || square < 0) {
            report(r, "Castling line needs the king's square, its destination and the partner's square on "
                      "the board, line skipped");
            return;
        }
        at = end;
    }
    const int king = squares[0], king_to = squares[1], partner = squares[2];
    const int rank = square_rank(king), top = geometry.board_ranks - 1;
    if (square_rank(king_to) != rank || square_rank(partner) != rank || 2 * rank > top || king == partner ||
        (king_to - king) * (partner - king) < 0) {
        report(r, "Castling squares must lie on one rank of White's half, the destination on the partner's "
                  "side, line skipped");
        return;
    }
    // A castling names its move by the king's squares, as the interface does: a king that moves
    // one square (or none) would castle with the text of its own step.
    if (std::abs(king_to - king) < 2) {
        report(r, "Castling must move the king two squares or more, or it reads as the king's step, "
                  "line skipped");
        return;
    }
    const int wing = partner > king ? 1 : 0, files = geometry.board_files;
    const int rook_file = square_file(king_to) + (wing ? -1 : 1);
    if (rook_file < 0 || rook_file >= files) {
        report(r, "Castling puts the partner off the board, line skipped");
        return;
    }
    const int mirror = (top - 2 * rank) * files; // from White's rank to Black's
    define_castling(WHITE, king, king_to, partner);
    define_castling(BLACK, king + mirror, king_to + mirror, partner + mirror);
    geometry.castle_king_to[WHITE + 2 * wing] = static_cast<uint8_t>(king_to);
    geometry.castle_king_to[BLACK + 2 * wing] = static_cast<uint8_t>(king_to + mirror);
}

struct keyword_t {
    std::string_view word;
    void (*handler)(reader_t &, std::string_view);
    bool piece_keyword;
};

// "Variant:" is handled by the reading loop.
constexpr keyword_t keywords[] = {
    {"Board:", on_board, false},
    {"FEN:", on_fen, false},
    {"XBoard pieces:", on_xboard_pieces, false},
    {"WinBoard pieces:", on_xboard_pieces, false},
    {"Zone:", on_zone, false},
    {"Castling:", on_castling, false},
    {"Rule:", on_rule, false},
    {"Piece:", on_piece, false},
    {"Move:", on_move, true},
    {"Capture:", on_capture, true},
    {"Special:", on_special, true},
    {"Symbol:", on_symbol, true},
    {"Promotion:", on_promotion, true},
    {"Flags:", on_flags, true},
    {"Value:", on_value, true},
};

void handle_variant_line(reader_t &r, std::string_view line) {
    if (line.empty()) {
        complete_piece(r);
        return;
    }
    for (const keyword_t &k : keywords) {
        std::string_view value;
        if (!keyword_value(line, k.word, value)) continue;
        if (k.piece_keyword && !r.in_piece) {
            report(r, "%.*s line outside a piece definition, line skipped",
                   static_cast<int>(k.word.size() - 1), k.word.data());
            return;
        }
        k.handler(r, value);
        return;
    }
    report(r, "unknown line '%s', line skipped", printable(line).c_str());
}

// The board of a variant without "Board:" line is the current one; sizing it again gives the
// game the matching bitboard form and a fresh numbering of leapers and steppers.
void start_variant(reader_t &r, const char *name) {
    r.game = create_game();
    r.game->variant_name = name;
    set_board_size(r.game, geometry.board_files, geometry.board_ranks);
    reset_movement_tables();
}

game_t *finish_variant(reader_t &r) {
    complete_piece(r);
    r.zones.clear();
    if (r.failed) {
        free_game(r.game);
        return nullptr;
    }
    finalise_pieces(r.game);
    // xboard takes O-O by the rules of the variants it knows: a file variant's castling goes out
    // as the king's move, which the "piece" line of the king describes.
    r.game->castle_as_king_move = true;
    // Every variant of a file is new to the interface: it learns the moves of every piece.
    r.game->xboard_piece_lines = describe_pieces(*r.game);
    return r.game;
}

} // namespace

std::string variant_file_problem(const char *path) {
    struct stat status;
    if (stat(path, &status) != 0) return std::strerror(errno);
    // A FIFO would block the engine in the open, a device never ends: only files are read.
    if (!S_ISREG(status.st_mode))
        return S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return "";
}

namespace {

// Why a name cannot stand in the interface's combo box, or null. The option line is quoted and its
// choices are separated by "///".
const char *unusable_name(std::string_view name) {
    if (name.empty()) return "an empty name";
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "a control character";
    if (name.find('"') != std::string_view::npos) return "a double quote";
    if (name.find("///") != std::string_view::npos) return "\"///\"";
    return nullptr;
}

} // namespace

bool scan_variant_names(const std::string &path) {
    if (const std::string problem = variant_file_problem(path.c_str()); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    // The length of the option line without its line feed: each choice adds "/// name " but the
    // first, which has no separator, and the line ends in a double quote.
    size_t line_length = std::strlen(FAIRY_COMBO_START) + 1 - 4;
    for (const char *choice : BUILT_IN_FAIRY_CHOICES) line_length += std::strlen(choice) + 5;
    size_t left_out = 0;
    std::vector<std::string> names;
    std::string line;
    int number = 0;
    for (line_t got; (got = read_clean_line(file, line)) != line_t::end;) {
        number++;
        if (got == line_t::too_long) {
            std::fprintf(stderr, "%s:%d: line longer than %zu characters, line skipped\n", path.c_str(),
                         number, MAX_VARIANT_FILE_LINE);
            continue;
        }
        std::string_view name;
        if (!keyword_value(line, "Variant:", name)) continue;
        const char *why = unusable_name(name);
        const auto same = [&](std::string_view other) { return other == name; };
        if (!why && (std::any_of(names.begin(), names.end(), same) ||
                     std::any_of(std::begin(BUILT_IN_FAIRY_CHOICES), std::end(BUILT_IN_FAIRY_CHOICES), same)))
            why = "a name given before";
        if (why) {
            std::fprintf(stderr, "%s:%d: variant name with %s left out of the choices\n", path.c_str(),
                         number, why);
            continue;
        }
        if (line_length + name.size() + 5 > MAX_OPTION_LINE) {
            left_out++;
            continue;
        }
        line_length += name.size() + 5;
        names.emplace_back(name);
    }
    if (left_out)
        std::fprintf(stderr,
                     "%s: %zu further variants left out: the interface takes option lines of %zu bytes\n",
                     path.c_str(), left_out, MAX_OPTION_LINE);
    // A directory opens but cannot be read: that is no file of variants either.
    const bool read_error = std::ferror(file) != 0;
    std::fclose(file);
    if (read_error) return false;
    variant_file_state.names = std::move(names);
    return true;
}

game_t *build_file_variant(const char *path, const char *name) {
    variant_file_state.reports_told = 0;
    if (!path || !name) return nullptr;
    if (const std::string problem = variant_file_problem(path); !problem.empty()) {
        std::fprintf(stderr, "%s: cannot open the variant file: %s\n", path, problem.c_str());
        return nullptr;
    }
    std::FILE *file = std::fopen(path, "r");
    if (!file) {
        std::fprintf(stderr, "%s: cannot open the variant file\n", path);
        return nullptr;
    }
    reader_t r;
    r.path = path;
    std::string line;
    for (line_t got; !r.failed && (got = read_clean_line(file, line)) != line_t::end;) {
        r.line++;
        std::string_view value;
        const bool variant_line = got == line_t::ok && keyword_value(line, "Variant:", value);
        if (!r.game) {
            if (variant_line && value.find(name) != std::string_view::npos) start_variant(r, name);
            continue;
        }
        if (variant_line) break;
        if (got == line_t::too_long) {
            report(r, "line longer than %zu characters, line skipped", MAX_VARIANT_FILE_LINE);
            continue;
        }
        handle_variant_line(r, line);
    }
    std::fclose(file);
    if (!r.game) {
        std::fprintf(stderr, "%s: no variant named '%s'\n", path, name);
        return nullptr;
    }
    game_t *game = finish_variant(r);
    const int untold = variant_file_state.reports_told - MAX_REPORTS_TOLD;
    if (variant_file_state.report_out && untold > 0)
        variant_file_state.report_out("%s: %d more problems in '%s', listed on standard error\n", path,
                                      untold, name);
    return game;
}

game_t *file_variant() {
    const variant_file_state_t &s = variant_file_state;
    if (!s.has_path || s.index < 0 || static_cast<size_t>(s.index) >= s.names.size()) return nullptr;
    return build_file_variant(s.path.c_str(), s.names[static_cast<size_t>(s.index)].c_str());
}
