/*
 * Holds a process-wide map from serial port numbers to device paths behind one mutex:
 * SetSerialDevice sets or removes an entry, and SerialDevicePath prefers an entry to the default
 * name.
 */
#include "link/LinkCommon.h"

#include <map>
#include <mutex>

namespace linkwire {

namespace {

std::mutex g_serialLock;

std::map<int, std::string>& SerialOverrides() {
    static std::map<int, std::string> map;
    return map;
}

} // namespace

void SetSerialDevice(int port, const std::string& path) {
    std::lock_guard lock(g_serialLock);
    if (path.empty())
        SerialOverrides().erase(port);
    else
        SerialOverrides()[port] = path;
}

std::string SerialDevicePath(int port) {
    {
        std::lock_guard lock(g_serialLock);
        auto it = SerialOverrides().find(port);
        if (it != SerialOverrides().end())
            return it->second;
    }
    // Without an entry, COM1 maps to /dev/ttyS0 and COM256 to /dev/ttyS255; other numbers give an
    // empty path.
    if (port < 1 || port > 256)
        return {};
    return "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace linkwire
