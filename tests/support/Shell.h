// Runs a shell command and answers what it wrote to standard output (tests
// read PDF files back with the poppler tools this way); `exitCode`, when
// given, gets its exit code (-1 when it did not run or end normally).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

inline std::string Shell(const std::string& command, int* exitCode = nullptr) {
    std::string out;
    if (exitCode)
        *exitCode = -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    const int status = pclose(pipe);
    if (exitCode && status != -1 && WIFEXITED(status))
        *exitCode = WEXITSTATUS(status);
    return out;
}
