#include "session/session.h"

frontend_t frontend;
