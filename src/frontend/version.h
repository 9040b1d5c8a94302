// The engine's name and version as it announces them to the interface ("myname" and "myversion"
// of the first feature line) and prints them for "quarn --version".
#pragma once

constexpr const char *ENGINE_NAME = "Quarn";
constexpr const char *ENGINE_REVISION = "$Rev: 399 $";
constexpr const char *ENGINE_BUILD = "[$Rev: 399 $ Nov 29 2011]";
constexpr const char *ENGINE_PLATFORM = "(i386)";
