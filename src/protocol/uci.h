// The UCI protocol, for the tools that speak it with the UCI_Variant option (cutechess,
// python-chess, lichess-bot, pychess, xboard through polyglot). It plays the same games with the
// same position text, moves and search as the xboard loop, in the clients' notation.
#pragma once

#include "session/session.h"

// True when the line's first word is "uci", the word that chooses this protocol.
bool is_uci_request(const char *line);

// Answers the "uci" that chose the protocol, then serves commands until "quit" or the end of the
// input. variant_file is the command line's variant file or null. Returns the exit status (0).
int run_uci(session_t &session, const char *variant_file);
