// Runs a shell command and answers what it wrote to standard output (tests
// read PDF files back with the poppler tools this way).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

inline std::string Shell(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
        out.append(buf, n);
    return out;
}
