// Counts every allocation of the test binary, so that a test can show a stretch of code made none.
#pragma once

// Allocations through operator new (every form) since the program started.
long allocation_count();
