#include "text/uci_notation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/geometry.h"
#include "rules/movegen.h"

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The upper-case letter of a piece type as the clients write it: the White letter of its symbol
// (Black's, for a type only Black has), in the clients' alphabet where the variant has one.
char client_letter(const game_t &game, int type) {
    const std::string &symbol = game.pieces.piece_symbol[type];
    char letter = symbol.empty()                          ? '?'
                  : symbol[0] == ',' && symbol.size() > 1 ? upper(symbol[1])
                                                          : upper(symbol[0]);
    // Pairs "client letter, catalogue letter".
    const std::string &alphabet = game.other_letters.empty() ? game.interface_letters : game.other_letters;
    for (size_t i = 0; i + 1 < alphabet.size(); i += 2)
        if (alphabet[i + 1] == letter) return alphabet[i];
    return letter;
}

char promotion_letter(const game_t &game, move_t move) {
    const int type = field_type(move, pickup_count(move));
    const char own = game.interface_promotion_letter[type];
    return own ? lower(own) : lower(client_letter(game, type));
}

// The text with the promotion or drop letter in the case this notation writes it.
std::string normalised(const char *text) {
    std::string s = text;
    if (s.size() > 1 && s[1] == '@')
        s[0] = upper(s[0]);
    else if (!s.empty() && std::isalpha(static_cast<unsigned char>(s.back())) && s.size() >= 5)
        s.back() = lower(s.back());
    return s;
}

} // namespace

std::string uci_square_name(int square) {
    return std::string(1, static_cast<char>('a' + square_file(square))) +
           std::to_string(square_rank(square) + 1);
}

const char *uci_move_text(const game_t &game, move_t move, bool king_takes_rook, char *buffer) {
    if (is_drop(move)) {
        std::snprintf(buffer, UCI_MOVE_TEXT_SIZE, "%c@%s", client_letter(game, field_type(move, 0)),
                      uci_square_name(move_to(move)).c_str());
    } else if (is_castling(move)) {
        // The fields are the king's origin, the partner's origin, then their destinations.
        const int to = king_takes_rook ? field_square(move, 1) : move_to(move);
        std::snprintf(buffer, UCI_MOVE_TEXT_SIZE, "%s%s", uci_square_name(move_from(move)).c_str(),
                      uci_square_name(to).c_str());
    } else {
        const char promotion = is_promotion(move) ? promotion_letter(game, move) : '\0';
        std::snprintf(buffer, UCI_MOVE_TEXT_SIZE, "%s%s%c", uci_square_name(move_from(move)).c_str(),
                      uci_square_name(move_to(move)).c_str(), promotion);
    }
    return buffer;
}

move_t uci_find_move(game_t &game, const char *text, bool king_takes_rook) {
    if (!text || !*text || std::strlen(text) >= UCI_MOVE_TEXT_SIZE) return 0;
    const std::string wanted = normalised(text);
    move_list_t list;
    generate_legal_moves(game, list);
    char buffer[UCI_MOVE_TEXT_SIZE];
    for (int i = 0; i < list.count; i++)
        if (wanted == uci_move_text(game, list.moves[i], king_takes_rook, buffer)) return list.moves[i];
    // Castling in the other form: no other move is written so.
    for (int i = 0; i < list.count; i++)
        if (is_castling(list.moves[i]) &&
            wanted == uci_move_text(game, list.moves[i], !king_takes_rook, buffer))
            return list.moves[i];
    return 0;
}

const std::vector<uci_variant_t> &uci_variants() {
    static const std::vector<uci_variant_t> variants = {
        {"amazon", variant_amazon, nullptr},
        {"berolina", variant_berolina, nullptr},
        // Not fairy-stockfish's sittuyin, whose drops and promotions follow other rules.
        {"burmese", variant_burmese, nullptr},
        {"capablanca", variant_capablanca, variant_caparandom},
        {"caparandom", variant_caparandom, variant_caparandom},
        {"chess", variant_normal, variant_fischerandom},
        {"courier", variant_courier, nullptr},
        {"fischerandom", variant_fischerandom, variant_fischerandom},
        {"gothic", variant_gothic, nullptr},
        {"grand", variant_grand, nullptr},
        // Not fairy-stockfish's indiangreat, which has other pieces.
        {"indiangrand", variant_indian_grand, nullptr},
        {"janus", variant_janus, nullptr},
        {"knightmate", variant_knightmate, nullptr},
        {"maharajah", variant_maharaja, nullptr},
        {"makruk", variant_makruk, nullptr},
        {"pocketknight", variant_pocket_knight, nullptr},
        {"shatranj", variant_shatranj, nullptr},
        {"spartan", variant_spartan, nullptr},
        {"xiangqi", variant_xiangqi, nullptr},
    };
    return variants;
}

const uci_variant_t *find_uci_variant(const std::string &value) {
    std::string name = value;
    std::transform(name.begin(), name.end(), name.begin(), lower);
    // Other names the clients send: cutechess sends "chess960" for Fischer random chess.
    static const struct {
        const char *alias, *name;
    } aliases[] = {{"normal", "chess"}, {"chess960", "fischerandom"}, {"maharaja", "maharajah"}};
    for (const auto &a : aliases)
        if (name == a.alias) name = a.name;
    for (const uci_variant_t &v : uci_variants())
        if (name == v.name) return &v;
    return nullptr;
}

std::string uci_file_variant_word(const std::string &name, const std::vector<std::string> &taken) {
    std::string stem;
    const size_t bracket = name.rfind(" (");
    const std::string base =
        bracket != std::string::npos && name.back() == ')' ? name.substr(0, bracket) : name;
    for (char c : base)
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128)
            stem += lower(c);
    if (stem.empty()) stem = "variant";
    // Words a client splits the option line at.
    static const char *const reserved[] = {"name", "type", "default", "min", "max", "var", "value"};
    auto used = [&](const std::string &word) {
        for (const char *r : reserved)
            if (word == r) return true;
        return find_uci_variant(word) != nullptr ||
               std::find(taken.begin(), taken.end(), word) != taken.end();
    };
    std::string word = stem;
    for (int n = 2; used(word); n++) word = stem + std::to_string(n);
    return word;
}
