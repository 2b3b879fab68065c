#pragma once
// This process's resident memory now, in MiB (Linux).

#include <unistd.h>

#include <fstream>

namespace testing_support {

inline double resident_mib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

}  // namespace testing_support
