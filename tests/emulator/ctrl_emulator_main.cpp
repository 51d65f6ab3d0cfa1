// ctrl-emulator: the controller emulator as a program, for manual tries.
//
//   ctrl-emulator [--udp PORT] [--address A.B.C.D] [--per-spindle] [--serial]
//                 [--low-byte-first] [--version N]
//                 [--press S,S,... [--period MS]]
//
// With --press the listed spindles stand ready and produce a pressing cycle
// (a result and a wave in their rings) every period (default 2000 ms).
// With --serial it prints the pseudo-terminal to point the link's COM port at.
// Programs started through the remote inputs run and leave their results;
// the fieldbus handshake, communication test and rotary switches answer.
// Every spindle holds a tool; the command register, motor, EEPROM, alarm
// ring, amplifier relay and the tools' memory chips answer as the device
// models do.
// Runs until interrupted (Ctrl+C) and prints each frame it received.
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ExecutionModel.h"
#include "tests/emulator/MaintenanceModel.h"
#include "tests/emulator/PressModel.h"
#include "tests/emulator/SettingsModel.h"
#include "tests/emulator/ToolChipModel.h"
#include "tests/emulator/ToolModel.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

void Usage() {
    std::fprintf(stderr, "usage: ctrl-emulator [--udp PORT] [--address A.B.C.D] [--per-spindle] "
                         "[--serial] [--low-byte-first] [--version N] "
                         "[--press S,S,... [--period MS]]\n");
}
} // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string address = "127.0.0.2";
    bool perSpindle = false, serial = false, lowFirst = false;
    int version = emu::kDefaultVersion;
    std::vector<int> press;
    int period = 2000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--udp")
            port = std::atoi(value());
        else if (a == "--address")
            address = value();
        else if (a == "--per-spindle")
            perSpindle = true;
        else if (a == "--serial")
            serial = true;
        else if (a == "--low-byte-first")
            lowFirst = true;
        else if (a == "--version")
            version = std::atoi(value());
        else if (a == "--press") {
            std::stringstream list(value());
            std::string item;
            while (std::getline(list, item, ',')) {
                int s = std::atoi(item.c_str());
                if (s < 1 || s > emu::kSpindles) {
                    std::fprintf(stderr, "ctrl-emulator: spindle %s out of range\n", item.c_str());
                    return 2;
                }
                press.push_back(s);
            }
        } else if (a == "--period")
            period = std::atoi(value());
        else {
            Usage();
            return 2;
        }
    }
    if (port <= 0 && !serial) {
        Usage();
        return 2;
    }
    if (port > 65535 || version < -32768 || version > 32767) {
        std::fprintf(stderr, "ctrl-emulator: port or version out of range\n");
        return 2;
    }
    emu::Emulator e;
    e.SetHighByteFirst(!lowFirst);
    for (int s = 1; s <= emu::kSpindles; ++s)
        e.SetVersion(s, static_cast<int16_t>(version));
    if (port > 0) {
        bool ok = perSpindle ? e.ListenUdpPerSpindle(port) : e.ListenUdp(port, address);
        if (!ok) {
            std::fprintf(stderr, "ctrl-emulator: cannot bind UDP port %d: %s\n", port,
                         std::strerror(errno));
            return 1;
        }
        std::printf("UDP port %d on %s\n", port, perSpindle ? "127.0.0.2-32" : address.c_str());
    }
    if (serial) {
        if (!e.ListenSerial()) {
            std::fprintf(stderr, "ctrl-emulator: %s\n", e.SerialError().c_str());
            return 1;
        }
        std::printf("serial line %s\n", e.SerialPath().c_str());
    }
    auto model = std::make_unique<emu::PressModel>(e);
    emu::ExecutionModel execution(e, *model);
    emu::SettingsModel settings(e);
    emu::ToolModel tools(e);
    emu::MaintenanceModel maintenance(e, model.get());
    emu::ToolChipModel chip(e, &maintenance);
    for (int s = 1; s <= emu::kSpindles; ++s)
        tools.StoreTool(s);
    if (!press.empty()) {
        if (period < 100) {
            std::fprintf(stderr, "ctrl-emulator: period below 100 ms\n");
            return 2;
        }
        for (int s : press)
            model->SetState(s, 0x4000);
        model->StartProducer(std::chrono::milliseconds(period), press);
        std::printf("pressing on %zu spindle(s) every %d ms\n", press.size(), period);
    }
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    size_t shown = 0;
    while (!g_stop) {
        e.WaitForLog(shown + 1, std::chrono::milliseconds(200));
        auto log = e.Log();
        for (; shown < log.size(); ++shown) {
            const auto& l = log[shown];
            if (!l.valid) {
                std::printf("bad frame of %zu bytes\n", l.raw.size());
                continue;
            }
            const auto& r = l.request;
            std::printf("%c spindle %d group %d frame %02X %c%06u count %d%s\n", r.command,
                        r.spindle, r.group, r.frameNo, r.area, r.address, r.count,
                        l.answered ? "" : " (no answer)");
        }
        std::fflush(stdout);
    }
    return 0;
}
