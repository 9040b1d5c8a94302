// The engine's name and version as it announces them to the interface ("myname" and "myversion"
// of the first feature line) and as "quarn --version" prints them: the project's version and the
// processor architecture of the build, both given by the build (CMakeLists.txt).
#pragma once

#ifndef QUARN_PROJECT_VERSION
#error "QUARN_PROJECT_VERSION is defined by the build"
#endif
#ifndef QUARN_PROJECT_ARCH
#error "QUARN_PROJECT_ARCH is defined by the build"
#endif

constexpr const char *ENGINE_NAME = "Quarn";
constexpr const char *ENGINE_VERSION = QUARN_PROJECT_VERSION;
constexpr const char *ENGINE_ARCH = QUARN_PROJECT_ARCH;
