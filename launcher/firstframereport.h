// What the program says once its window has shown its first frame, for the start-up benchmarks
// (bench/startup.py, bench/longplans.py): the line "first frame", then "peak memory N kB", the
// most resident memory the process has had up to that frame. Said at once, on the thread that
// showed the frame: work queued behind the frame, which runs before a quit gets its turn, counts
// neither in the time nor in the memory. The benchmark's bare window says the same.
#pragma once

#include <cstdio>
#include <cstring>

inline long peakResidentKilobytes()
{
    long kilobytes = -1;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                std::sscanf(line + 6, "%ld", &kilobytes);
                break;
            }
        }
        std::fclose(status);
    }
    return kilobytes;
}

inline void reportFirstFrame()
{
    const long kilobytes = peakResidentKilobytes();
    std::fputs("first frame\n", stdout);
    if (kilobytes >= 0)
        std::fprintf(stdout, "peak memory %ld kB\n", kilobytes);
    std::fflush(stdout);
}
