#include "model/memory_reuse.h"

#include <cstdlib> // defines __GLIBC__ on the C library it names

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
    // Setting the trim threshold also fixes the size from which a block gets its own mapping,
    // which glibc would otherwise raise as large blocks come and go; a picture or a whole tag
    // read at once stays below it and is served from the heap like the rest.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}
