// Host stand-in: the host has one address space, so program memory is ordinary memory.
#ifndef AVR_PGMSPACE_H
#define AVR_PGMSPACE_H

#include <string.h>

#define PROGMEM
#define PSTR(text) (text)

inline void *memcpy_P(void *dest, const void *src, size_t n)
{
    return memcpy(dest, src, n);
}

#endif
