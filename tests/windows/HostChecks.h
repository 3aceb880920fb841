#pragma once

// The check-and-count harness of the Windows test hosts, which run under Wine without a test
// framework: every check prints "ok" or "FAIL" with what it checked, and the program's exit code
// says whether all of them passed.

#include <cstdio>
#include <string>

namespace hostchecks
{
inline int passed = 0;
inline int failed = 0;

inline void check (bool condition, const std::string& what)
{
    std::printf ("%s - %s\n", condition ? "ok" : "FAIL", what.c_str());
    ++(condition ? passed : failed);
}

/** The body of wmain: runs the host on the module named by the one argument. */
template <typename Run>
int runOnModule (int argc, wchar_t** argv, const char* programName, Run&& run)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s MODULE\n", programName);
        return 2;
    }

    std::setvbuf (stdout, nullptr, _IONBF, 0);
    run (argv[1]);
    std::printf ("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
} // namespace hostchecks
