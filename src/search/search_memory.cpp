/*
 * Allocates and frees the search's tables.
 */
#include "search/search_memory.h"

#include <new>

search_memory_t *search_memory_create() { return new (std::nothrow) search_memory_t{}; }
// Accepts null, which worker 0's deleter passes.
void search_memory_destroy(search_memory_t *memory) { delete memory; }
