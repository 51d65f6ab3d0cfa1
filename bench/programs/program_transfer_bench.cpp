// The program editor's Transmit over UDP loopback against the controller
// emulator with the link's default pauses (PacketSleepInterval 20 ms after
// every frame): one full program to all 32 spindles ("Select", every spindle
// chosen, inside the wait dialog) and to one spindle. The counters give the
// frames sent and the protocol floor: frames x PacketSleepInterval.
#include "core/access/WinComms.h"
#include "core/store/DBase.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UI.h"
#include "programs/ZTQMasterCProg.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/ToolModel.h"
#include "tests/support/ProgramFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fmt/format.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int kPauseMs = 20; // the link's default PacketSleepInterval

struct Setup {
    Setup() {
        const fs::path data = fs::path(ND_SOURCE_DIR) / "data";
        for (const char* name : {"code.gin", "opcd.gin", "oplnd1.gin", "oplnd2.gin", "input.gin",
                                 "ProgramErrorMessage.gin", "Message.gls", "Language.gls"})
            fs::copy_file(data / name, folder.Dir() / name);
        // Writes the key left-aligned to 20 characters, a comma and the value, ending in CRLF.
        auto line = [](const std::string& key, const std::string& value) {
            return fmt::format("{:<20},{}\r\n", key, value);
        };
        folder.Write("ToolTable/Test.mtr", line("Encoder_type", "2"));
        // The tool file names the motor file written just above it.
        folder.Write("ToolTable/Press.tlst",
                     line("Tool_type_name", "Press") + line("Motor_type_file", "Test.mtr") +
                         line("Maxmum_stroke", "100") + line("TrqInpMax", "50") +
                         line("SpdInpMax", "300"));
        const std::string ini = TDBase::MainSettingsFile();
        // Written before WinComms->Open, which is passed the same settings file.
        WritePrivateProfileString("Communication", "PacketSleepInterval", std::to_string(kPauseMs),
                                  ini);
        emulator.ListenUdp(folder.Port(), ndtest::kEmulatorAddress);
        // All 32 emulated stations get identical words, so a transmit to any spindle meets the
        // same emulator state.
        for (int s = 1; s <= 32; ++s) {
            emulator.Set(s, 'R', 680, 1);
            emulator.SetWords(s, 'R', 200, emu::ToolModel::ToolWords("Press"));
            emulator.SetWords(s, 'R', 660, emu::ToolModel::MotorWords());
        }
        folder.Start();
        DBase->UserLevel = 1;
        WinComms->Open(5008, 10, ini.c_str());
        editor = TCProg::CreateForWizard(1, nullptr);
        // Seven rows of six cells each, placed into grid rows 1 to 7 at columns 1 to 6.
        const char* rows[][6] = {{"", "zero_cal", "", "", "", "first"},
                                 {"", "home", "", "", "", ""},
                                 {"5", "mov", "#10.50", "#20.00", "", "down"},
                                 {"", "clct", "begin", "", "", ""},
                                 {"", "judge", "JT1", "", "", ""},
                                 {"", "clct", "end", "", "", ""},
                                 {"", "end", "", "", "", "last"}};
        int r = 1;
        for (const auto& row : rows) {
            for (int c = 0; c < 6; ++c)
                editor->StringGrid->SetCells(c + 1, r, row[c]);
            ++r;
        }
        editor->SetToolType("Press");
        editor->SetProgramIndex(11);
    }
    ~Setup() {
        editor->SetModified(false);
        editor->Free();
        Application->ProcessMessages();
        WinComms->Close();
        emulator.Stop();
    }
    ndtest::ProgramFolder folder;
    emu::Emulator emulator;
    TCProg* editor = nullptr;
};

// spindleIndex picks the entry in the spindle selector, while every SpindleFlags entry is set to 1
// in both cases; spindles only feeds the reported counter.
void Run(benchmark::State& state, int spindleIndex, int spindles) {
    Setup s;
    s.editor->Sp->SetItemIndex(spindleIndex);
    for (auto& f : s.editor->SpindleFlags)
        f = 1;
    size_t frames = 0;
    for (auto _ : state) {
        s.emulator.ClearLog();
        TScriptedSeam seam;
        // One Yes box is scripted, and Done() reports whether it was used up, so a transmit that
        // never asked is marked as an error.
        seam.Box(IDYES);
        s.editor->Transmit();
        if (!seam.Done())
            state.SkipWithError("transmit did not ask");
        // The log is cleared at the start of each pass, so this is the frame count of the last
        // transmit alone.
        frames = s.emulator.LogSize();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["floor_ms"] = static_cast<double>(frames) * kPauseMs;
    state.counters["spindles"] = spindles;
}

void BM_TransmitToAllSpindles(benchmark::State& state) {
    Run(state, 0, 32);
}
BENCHMARK(BM_TransmitToAllSpindles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TransmitToOneSpindle(benchmark::State& state) {
    Run(state, 3, 1);
}
BENCHMARK(BM_TransmitToOneSpindle)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
