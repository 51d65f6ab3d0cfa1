// The program's command line. The toolkit takes its own options first; of
// the rest, "--device COMn=PATH" makes serial port n (COMn, otherwise the
// device /dev/ttyS<n-1>) open PATH instead: a USB adapter, or the
// pseudo-terminal that "ctrl-emulator --serial" prints. It may be given once
// per port; other arguments are left alone.
#pragma once

#include <string>
#include <vector>

struct SerialDeviceArg {
    int port = 0; // n of COMn
    std::string path;
};

// The devices named in `args` (the arguments after the program's name), in
// order; false with `error` set when a "--device" is incomplete or
// malformed, or names a port outside COM1..COM256.
bool ParseSerialDevices(const std::vector<std::string>& args, std::vector<SerialDeviceArg>& out,
                        std::string& error);

// Parses the program's arguments and points the link's serial ports at the
// devices named; false with `error` set, and nothing changed, on a bad one.
bool ApplyCommandLine(int argc, char** argv, std::string& error);
