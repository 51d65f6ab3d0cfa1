// The program's command line.
#include "core/shell/CommandLine.h"

#include "link/Linkwire.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kDeviceUsage = "--device needs COMn=PATH (n from 1 to 256), "
                                     "for example --device COM1=/dev/pts/3";

// "COMn=PATH" with n a decimal number from 1 to 256 and a path.
bool ParseDevice(const std::string& value, SerialDeviceArg& out, std::string& error) {
    // The '=' must sit 4 to 6 characters in, leaving one to three digits after "COM", and must be
    // followed by at least one path character; for example, in "COM12=/dev/pts/3" the '=' is at 5
    // and the digits are "12".
    const size_t eq = value.find('=');
    int n = 0;
    // When any check fails, n stays 0 and the range test below rejects the value; three digits at
    // most keep stoi from overflowing.
    if (eq != std::string::npos && eq > 3 && eq <= 6 && eq + 1 < value.size() &&
        strncasecmp(value.c_str(), "COM", 3) == 0 &&
        std::all_of(value.begin() + 3, value.begin() + static_cast<long>(eq),
                    [](unsigned char c) { return std::isdigit(c); }))
        n = std::stoi(value.substr(3, eq - 3));
    if (n < 1 || n > 256) {
        error = kDeviceUsage + std::string(": ") + value;
        return false;
    }
    out = {n, value.substr(eq + 1)};
    return true;
}

} // namespace

bool ParseSerialDevices(const std::vector<std::string>& args, std::vector<SerialDeviceArg>& out,
                        std::string& error) {
    out.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--device")
            continue;
        if (i + 1 >= args.size()) {
            error = kDeviceUsage;
            return false;
        }
        SerialDeviceArg device;
        // The pre-increment consumes the value, so a path that reads "--device" is not taken as a
        // new option.
        if (!ParseDevice(args[++i], device, error))
            return false;
        out.push_back(std::move(device));
    }
    return true;
}

bool ApplyCommandLine(int argc, char** argv, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::vector<SerialDeviceArg> devices;
    if (!ParseSerialDevices(args, devices, error))
        return false;
    // Ports are set only after every argument has parsed, so a bad one changes nothing.
    for (const SerialDeviceArg& d : devices)
        Linkwire::SetSerialDevice(d.port, d.path);
    return true;
}
