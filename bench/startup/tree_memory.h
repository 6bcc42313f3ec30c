#pragma once

// What a participant's machine pays for a program: the resident and the proportional memory of the
// process and of every process below it (the web engine's), summed, in KiB.
#include "process_memory.h"

#include <cstdio>

// One line for bench/startup.py: "NAME_rss_kib=N NAME_pss_kib=N".
inline void printTreeMemory(const char *name)
{
    ProcessMemory total;
    for (const ProcessMemory &m : memoryTree(QCoreApplication::applicationPid(), true)) {
        total.rss += m.rss;
        total.pss += m.pss;
    }
    std::printf("%s_rss_kib=%lld %s_pss_kib=%lld\n", name, static_cast<long long>(total.rss), name,
                static_cast<long long>(total.pss));
    std::fflush(stdout);
}
