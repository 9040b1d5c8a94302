// The engine's name and version as it announces them to the interface ("myname" and "myversion"
// of the first feature line): the texts the interfaces and their engine lists know it by, kept as
// they were announced from the start. "quarn --version" prints the program's own version.
#pragma once

constexpr const char *ENGINE_NAME = "Quarn";
constexpr const char *ENGINE_REVISION = "$Rev: 399 $";
constexpr const char *ENGINE_BUILD = "[$Rev: 399 $ Nov 29 2011]";
constexpr const char *ENGINE_PLATFORM = "(i386)";
