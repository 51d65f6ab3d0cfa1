// The program end to end: the real binary, started in a real window (Xvfb)
// with a settings set of its own, collects from the emulator over UDP on
// loopback or over the serial link on the emulator's pseudo-terminal; after
// N cycles it is closed as a user would close it, or ended by a signal as a
// shutdown ends it, and the day's files must hold exactly what the emulator
// produced. Records that the data folder refused are filed at the signal, or
// counted as lost. The program also starts from what a build of the run
// command's targets alone puts beside it.
#include "tests/e2e/RunCommandBuild.h"
#include "tests/e2e/SessionManager.h"
#include "tests/e2e/TestDisplays.h"
#include "tests/e2e/X11Window.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "tests/support/Waiting.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kCycles = 4;
constexpr int kSpindles[] = {3, 5};
constexpr const char* kCaption = "VE_Zivoradizozo";

std::string ReadFile(const fs::path& p) {
    return ndtest::ReadWholeFile(p);
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

using ndtest::WaitFor;

// The bytes the program files for a record of controller words: the words as
// they are, then the 32-bit values (high word first) in place as integers or
// as floats divided by their scale.
std::string DecodedBytes(const std::vector<int16_t>& words, size_t wordCount) {
    std::string bytes(wordCount * 2, '\0');
    std::memcpy(bytes.data(), words.data(), wordCount * 2);
    auto value = [&](size_t w) {
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(words[w])) << 16 |
                                    static_cast<uint16_t>(words[w + 1]));
    };
    auto scaled = [&](size_t w, int scale) {
        float f = static_cast<float>(static_cast<double>(value(w)) / scale);
        std::memcpy(&bytes[w * 2], &f, 4);
    };
    auto integer = [&](size_t w) {
        int32_t v = value(w);
        std::memcpy(&bytes[w * 2], &v, 4);
    };
    for (size_t w = 6; w <= 18; w += 2) // peak, final and back loads, strokes, rates
        scaled(w, 100);
    scaled(20, 1000); // cycle time
    for (size_t w = 22; w <= 28; w += 2)
        scaled(w, 100);
    integer(30); // PIO
    integer(32); // judge code
    for (size_t w = 36; w <= 46; w += 2)
        scaled(w, 100);
    return bytes;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (the test suite runs it under Xvfb)";
        temp_ = std::make_unique<TempDir>();
        dir_ = fs::path(temp_->Dir()).parent_path();
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (model_)
            model_->StopProducer();
        model_.reset();
        emulator_.Stop();
        temp_.reset();
    }

    // The program and its shipped files in the test's folder, and the test's
    // own settings set: the link to the emulator (`link`, the text of the
    // section "Communication"), numerical and four-channel wave collection
    // on two spindles, collection on at start, a short poll interval.
    void Install(const std::string& link) {
        fs::copy_file(ND_NUTDESK, dir_ / "nutdesk");
        fs::permissions(dir_ / "nutdesk", fs::perms::owner_all);
        for (const char* f :
             {"Message.gls", "Language.gls", "ErrorCode.gls", "WaveSelect.gls", "IconList.gin"})
            if (fs::exists(fs::path(ND_RUNTIME) / f))
                fs::copy_file(fs::path(ND_RUNTIME) / f, dir_ / f);
        if (fs::is_directory(fs::path(ND_RUNTIME) / "Icons"))
            fs::copy(fs::path(ND_RUNTIME) / "Icons", dir_ / "Icons");
        fs::create_directories(dir_ / "Data");
        WriteFile(dir_ / "nutdesk.gin", link);
        WriteFile(dir_ / "FolderSetting.gin",
                  "[DataSave]\r\nFolder=" + (dir_ / "Data").string() + "\r\n");
        int32_t table[32][5] = {};
        for (int s : kSpindles) {
            table[s - 1][0] = 1; // numerical results, all judgements
            table[s - 1][2] = 2; // waves, four channels
            table[s - 1][4] = 3;
        }
        WriteFile(dir_ / "ReceiveSetting.gdt",
                  std::string(reinterpret_cast<const char*>(table), sizeof table));
        WriteFile(dir_ / "Forms.gin",
                  "[Main]\r\nTimer2Interval=100\r\n[StartDisplay]\r\nCollect=1\r\n");
    }

    // Starts the program with the signals' default actions (whatever this
    // process ignores or blocks), but for those of `ignored`, which it
    // starts with ignored as nohup starts a program; `errors` names the file
    // its standard error goes to (empty: this process's). With `dumpsCore_`
    // it runs in the test's folder and may leave a core dump there, as far
    // as this process may let it.
    void Start(std::vector<std::string> args = {}, const fs::path& errors = {},
               std::initializer_list<int> ignored = {}) {
        std::vector<std::string> env;
        auto given = [&](const char* e) {
            for (const std::string& v : environment_) {
                const std::string name = v.substr(0, v.find('='));
                if (std::strncmp(e, name.c_str(), name.size()) == 0 && e[name.size()] == '=')
                    return true;
            }
            return false;
        };
        // No session manager but the test's own.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 &&
                std::strncmp(*e, "SESSION_MANAGER=", 16) != 0 && !given(*e))
                env.emplace_back(*e);
        if (!sessionManager_.empty())
            env.push_back("SESSION_MANAGER=" + sessionManager_);
        for (const std::string& v : environment_)
            if (v.find('=') != std::string::npos)
                env.push_back(v);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = (dir_ / "nutdesk").string();
        std::vector<char*> argv{exe.data()};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t set;
        sigemptyset(&set);
        posix_spawnattr_setsigmask(&attr, &set);
        std::vector<std::pair<int, struct sigaction>> kept;
        for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
            if (std::find(ignored.begin(), ignored.end(), sig) == ignored.end()) {
                sigaddset(&set, sig);
                continue;
            }
            // An ignored signal stays ignored across exec.
            struct sigaction ignore = {}, previous = {};
            ignore.sa_handler = SIG_IGN;
            sigaction(sig, &ignore, &previous);
            kept.emplace_back(sig, previous);
        }
        posix_spawnattr_setsigdefault(&attr, &set);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string errorFile = errors.string();
        if (!errors.empty())
            posix_spawn_file_actions_addopen(&files, 2, errorFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string folder = dir_.string();
        struct rlimit cores = {};
        getrlimit(RLIMIT_CORE, &cores);
        if (dumpsCore_) {
            posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
            const struct rlimit all = {cores.rlim_max, cores.rlim_max};
            setrlimit(RLIMIT_CORE, &all);
        }
        const int spawned =
            posix_spawn(&pid_, exe.c_str(), &files, &attr, argv.data(), envp.data());
        setrlimit(RLIMIT_CORE, &cores);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
        for (auto& [sig, previous] : kept)
            sigaction(sig, &previous, nullptr);
        ASSERT_EQ(spawned, 0);
    }

    // Sends the program signals while it is stopped: they are all pending
    // when it goes on. `meanwhile` runs while it is stopped.
    void SignalStopped(std::initializer_list<int> signals,
                       const std::function<void()>& meanwhile = {}) {
        ASSERT_EQ(kill(pid_, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid_, &status, WUNTRACED), pid_);
        ASSERT_TRUE(WIFSTOPPED(status));
        if (meanwhile)
            meanwhile();
        for (int sig : signals)
            ASSERT_EQ(kill(pid_, sig), 0);
        ASSERT_EQ(kill(pid_, SIGCONT), 0);
    }

    int WaitExit(std::chrono::milliseconds timeout) {
        int status = 0;
        const bool exited = WaitFor(
            [&] {
                pid_t r = waitpid(pid_, &status, WNOHANG);
                return r == pid_;
            },
            timeout);
        if (!exited)
            return -1;
        pid_ = 0;
        exitedItself_ = WIFEXITED(status);
        coreDumped_ = WIFSIGNALED(status) && WCOREDUMP(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // How often the poll has read a spindle's state word.
    int StateReads() {
        int reads = 0;
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == 'R' && e.request.area == 'D' &&
                e.request.address == 1)
                ++reads;
        return reads;
    }
    bool StateWasRead() { return StateReads() > 0; }

    // With the program started against the emulator: its main window up
    // (`window`) and collection on.
    void WaitForCollection(X11Windows& x, unsigned long& window) {
        model_ = std::make_unique<emu::PressModel>(emulator_);
        for (int s : kSpindles)
            model_->SetState(s, 0x4000);
        ASSERT_TRUE(x.Open());
        ASSERT_TRUE(WaitFor([&] { return (window = x.Find(kCaption)) != 0; }, 20s))
            << "the main window did not appear";
        // Collection is on once the poll reads the spindles' state words.
        ASSERT_TRUE(WaitFor([&] { return StateWasRead(); }, 10s));
    }

    // The program started against the emulator and collecting, one cycle
    // read from each spindle's rings while the data folder refused it: the
    // records wait in the program. The folder refuses until the answer goes.
    std::unique_ptr<ndtest::ReadOnlyFolder> CollectWithRecordsHeld() {
        const int port = ndtest::FreeUdpPort();
        EXPECT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
        Install(ndtest::LoopbackLinkSection(port, 2));
        Start({}, dir_ / "errors.txt");
        X11Windows x;
        unsigned long window = 0;
        WaitForCollection(x, window);
        if (HasFatalFailure())
            return nullptr;
        auto refusing = std::make_unique<ndtest::ReadOnlyFolder>(dir_ / "Data");
        ProduceCycle(0);
        EXPECT_TRUE(WaitFor([&] { return Drained(); }, 30s));
        return refusing;
    }

    // Cycle k on each spindle, as a press would make it; the words of every
    // record are taken from the controller's rings.
    void ProduceCycle(int k) {
        for (int s : kSpindles) {
            const int rslot = model_->Pointers(s, emu::Ring::Results)[0];
            const int wslot = model_->Pointers(s, emu::Ring::Waves)[0];
            model_->Produce(s, k % 2 ? emu::Judge::Ng : emu::Judge::Ok);
            results_[s].push_back(emulator_.GetWords(s, 'R', emu::kResultBase + 60u * rslot, 60));
            waves_[s].push_back(
                emulator_.GetWords(s, 'R', emu::kWaveBase + 8176u * wslot, emu::kWaveWords));
        }
    }

    // Every ring read to its end.
    bool Drained() {
        for (int s : kSpindles)
            for (emu::Ring r : {emu::Ring::Results, emu::Ring::Waves}) {
                auto p = model_->Pointers(s, r);
                if (p[0] != p[1])
                    return false;
            }
        return true;
    }

    // With the program started against the emulator: N cycles on each of
    // the two spindles, as a press would make them (the words of every
    // record are kept from the controller's rings), then the program closed
    // as a user closes it, or by SIGTERM. `shot`, unless empty, names a
    // screenshot artifact of the main window with its status bar filled.
    void CollectAndClose(const std::string& shot, bool bySignal = false) {
        X11Windows x;
        unsigned long window = 0;
        ASSERT_NO_FATAL_FAILURE(WaitForCollection(x, window));
        for (int k = 0; k < kCycles; ++k) {
            ProduceCycle(k);
            std::this_thread::sleep_for(300ms);
        }
        // Every ring read to its end, and the last records filed.
        ASSERT_TRUE(WaitFor([&] { return Drained(); }, 30s));
        std::this_thread::sleep_for(1500ms);

        if (!shot.empty()) {
            fs::create_directories(ND_ARTIFACT_DIR);
            const std::string path = std::string(ND_ARTIFACT_DIR) + "/" + shot;
            fs::remove(path);
            const std::string cmd = "import -window root '" + path + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0);
            EXPECT_TRUE(fs::exists(path));
        }

        if (bySignal)
            ASSERT_EQ(kill(pid_, SIGTERM), 0);
        else
            x.RequestClose(window);
        EXPECT_EQ(WaitExit(20s), 0) << "the program did not end normally";
        EXPECT_TRUE(exitedItself_);
    }

    // With collection and the numerical monitor on at start and no data
    // folder yet: while the first box that the start shows (`caption`)
    // waits for the user, every cycle pressed is collected and filed as it
    // comes, and the numerical monitor opens beneath it; then SIGTERM closes
    // the program.
    void CollectBeneathTheStartsBox(const std::string& caption) {
        WriteFile(dir_ / "Forms.gin", "[Main]\r\nTimer2Interval=100\r\n[StartDisplay]\r\n"
                                      "Collect=1\r\nNumerical=1\r\n");
        fs::remove(dir_ / "Data");
        model_ = std::make_unique<emu::PressModel>(emulator_);
        for (int s : kSpindles)
            model_->SetState(s, 0x4000);
        Start({}, dir_ / "errors.txt");
        X11Windows x;
        ASSERT_TRUE(x.Open());
        ASSERT_TRUE(WaitFor([&] { return x.Find(caption) != 0; }, 20s))
            << "no box with the caption " << caption;
        ASSERT_TRUE(WaitFor([&] { return StateWasRead(); }, 20s))
            << "no collection while the box is up";
        for (int k = 0; k < kCycles; ++k)
            ProduceCycle(k);
        // A record that could not be filed would wait, and keep the next in
        // its ring.
        ASSERT_TRUE(WaitFor([&] { return Drained(); }, 30s))
            << "the controller's rings were not read to their end";
        // Filed as they come, not once the box is answered.
        auto filedBytes = [&](const char* extension) {
            uintmax_t bytes = 0;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir_ / "Data", ec))
                if (e.path().extension() == extension)
                    bytes += fs::file_size(e.path(), ec);
            return bytes;
        };
        EXPECT_TRUE(WaitFor(
            [&] {
                return filedBytes(".gnd") == 2u * kCycles * 120u &&
                       filedBytes(".ggi") == 2u * kCycles * 136u;
            },
            30s))
            << filedBytes(".gnd") << " bytes of results, " << filedBytes(".ggi")
            << " bytes of the wave index";
        EXPECT_NE(x.Find(caption), 0u) << "the box is no longer up";
        // The notice of message 87, that saving the collected data failed.
        EXPECT_EQ(x.Find("Warning"), 0u) << "a notice says that saving failed";
        ASSERT_EQ(kill(pid_, SIGTERM), 0);
        EXPECT_EQ(WaitExit(30s), 0) << "the program did not end normally";
        CheckDayFiles();
        EXPECT_NE(ReadFile(dir_ / "Forms.gin").find("[CNume]"), std::string::npos)
            << "the numerical monitor did not open";
    }

    // The day's files hold exactly what the emulator produced, and the
    // settings were written on the way out.
    void CheckDayFiles() {
        const int cycles = static_cast<int>(results_[kSpindles[0]].size());
        // The day's result file: the N results of each spindle, in the order the
        // poll takes turns, byte for byte.
        std::vector<fs::path> gnd, ggi;
        for (const auto& e : fs::directory_iterator(dir_ / "Data")) {
            if (e.path().extension() == ".gnd")
                gnd.push_back(e.path());
            if (e.path().extension() == ".ggi")
                ggi.push_back(e.path());
        }
        ASSERT_EQ(gnd.size(), 1u);
        ASSERT_EQ(ggi.size(), 1u);
        const std::string gndBytes = ReadFile(gnd[0]);
        ASSERT_EQ(gndBytes.size(), 2u * cycles * 120u);
        std::map<int, std::vector<std::string>> filed;
        for (size_t at = 0; at < gndBytes.size(); at += 120)
            filed[static_cast<uint8_t>(gndBytes[at + 1])].push_back(gndBytes.substr(at, 120));
        for (int s : kSpindles) {
            ASSERT_EQ(filed[s].size(), static_cast<size_t>(cycles)) << "spindle " << s;
            for (int k = 0; k < cycles; ++k)
                EXPECT_EQ(filed[s][k], DecodedBytes(results_[s][k], 60))
                    << "spindle " << s << " cycle " << k;
        }

        // The wave pair: one index entry per wave, pointing at the header and the
        // four channels in the data file.
        const std::string index = ReadFile(ggi[0]);
        const std::string data = ReadFile(fs::path(ggi[0]).replace_extension(".ggd"));
        ASSERT_EQ(index.size(), 2u * cycles * 136u);
        std::map<int, int> seen;
        uint64_t expectedOffset = 0;
        for (size_t at = 0; at < index.size(); at += 136) {
            const int s = static_cast<uint8_t>(index[at + 1]);
            ASSERT_TRUE(s == kSpindles[0] || s == kSpindles[1]);
            const int k = seen[s]++;
            ASSERT_LT(k, cycles);
            const std::vector<int16_t>& w = waves_[s][k];
            uint32_t count = 0, offset = 0, length = 0, mode = 0;
            std::memcpy(&count, &index[at + 120], 4);
            std::memcpy(&offset, &index[at + 124], 4);
            std::memcpy(&length, &index[at + 128], 4);
            std::memcpy(&mode, &index[at + 132], 4);
            const uint32_t n = static_cast<uint16_t>(w[158]);
            EXPECT_EQ(count, n);
            EXPECT_EQ(mode, 2u);
            EXPECT_EQ(offset, expectedOffset);
            EXPECT_EQ(length, 352u + 16u * n);
            expectedOffset += length;
            EXPECT_EQ(index.substr(at, 120), DecodedBytes(w, 60))
                << "spindle " << s << " wave " << k;
            ASSERT_LE(static_cast<uint64_t>(offset) + length, data.size());
            EXPECT_EQ(data.substr(offset, 120), DecodedBytes(w, 60));
            for (uint32_t i = 0; i < n; i += 97) { // load and stroke samples
                for (int c = 0; c < 2; ++c) {
                    const size_t word = 176 + 2000u * c + 2u * i;
                    const int32_t raw = static_cast<int32_t>(
                        static_cast<uint32_t>(static_cast<uint16_t>(w[word])) << 16 |
                        static_cast<uint16_t>(w[word + 1]));
                    const float expected = static_cast<float>(static_cast<double>(raw) / 100);
                    float got = 0;
                    std::memcpy(&got, &data[offset + 352 + 4u * n * c + 4u * i], 4);
                    EXPECT_EQ(got, expected)
                        << "spindle " << s << " channel " << c << " sample " << i;
                }
            }
        }
        EXPECT_EQ(data.size(), expectedOffset);

        // The layout and the settings were written on the way out.
        const std::string forms = ReadFile(dir_ / "Forms.gin");
        EXPECT_NE(forms.find("FormWidth="), std::string::npos);
        EXPECT_NE(forms.find("WindowState=0"), std::string::npos);
        const std::string settings = ReadFile(dir_ / "nutdesk.gin");
        EXPECT_NE(settings.find("[Maintenance]"), std::string::npos);
        EXPECT_NE(settings.find("[TWinComms]"), std::string::npos);
        EXPECT_EQ(fs::file_size(dir_ / "ReceiveSetting.gdt"), 640u);
    }

    std::unique_ptr<TempDir> temp_;
    fs::path dir_;
    // SESSION_MANAGER for the program (empty: none).
    std::string sessionManager_;
    // Variables the program gets in place of this process's ("NAME=value"),
    // or not at all ("NAME").
    std::vector<std::string> environment_;
    pid_t pid_ = 0;
    // The program ended through exit (not killed by a signal).
    bool exitedItself_ = false;
    // Start() lets the program leave a core dump; WaitExit() saw one left.
    bool dumpsCore_ = false;
    bool coreDumped_ = false;
    emu::Emulator emulator_;
    std::unique_ptr<emu::PressModel> model_;
    std::map<int, std::vector<std::vector<int16_t>>> results_, waves_;
};

TEST_F(EndToEnd, CollectsTheCyclesOfTwoSpindlesIntoTheDayFiles) {
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2));
    Start();
    ASSERT_NO_FATAL_FAILURE(CollectAndClose("e2e_main_window.png"));
    CheckDayFiles();
}

TEST_F(EndToEnd, CollectsOverTheSerialLinkFromTheEmulatorsPseudoTerminal) {
    ASSERT_TRUE(emulator_.ListenSerial()) << emulator_.SerialError();
    // The settings name COM3 as for a real port; the command line opens the
    // emulator's pseudo-terminal for it.
    Install("[Communication]\r\nMode=0\r\nPortNumber=3\r\nRetryCount=2\r\n"
            "ErrorSleepInterval=0\r\nPacketSleepInterval=0\r\n");
    Start({"--device", "COM3=" + emulator_.SerialPath()});
    ASSERT_NO_FATAL_FAILURE(CollectAndClose(""));
    CheckDayFiles();
}

// SIGTERM (a shutdown, `kill`) closes the program as its window's close
// does: what it collected is filed, and its settings and those of its
// windows (the numerical monitor opened at start) are written on the way out.
TEST_F(EndToEnd, ATerminationSignalClosesTheProgramAsItsWindowsCloseDoes) {
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2));
    WriteFile(dir_ / "Forms.gin",
              "[Main]\r\nTimer2Interval=100\r\n[StartDisplay]\r\nCollect=1\r\nNumerical=1\r\n");
    Start({}, dir_ / "errors.txt");
    ASSERT_NO_FATAL_FAILURE(CollectAndClose("", true));
    CheckDayFiles();
    const std::string forms = ReadFile(dir_ / "Forms.gin");
    const size_t monitor = forms.find("[CNume]");
    ASSERT_NE(monitor, std::string::npos) << forms;
    EXPECT_NE(forms.find("DisplayMode=", monitor), std::string::npos) << forms;
    EXPECT_EQ(ReadFile(dir_ / "errors.txt").find("were lost"), std::string::npos);
}

// A signal while a box waits for the user (here the one saying the data
// folder was made, shown as the window first shows) closes the program as
// well: nothing returns to the box, and the settings are written.
TEST_F(EndToEnd, ATerminationSignalUnderABoxClosesTheProgram) {
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2));
    fs::remove(dir_ / "Data");
    Start({}, dir_ / "errors.txt");
    X11Windows x;
    ASSERT_TRUE(x.Open());
    ASSERT_TRUE(WaitFor([&] { return x.Find("Information") != 0; }, 20s))
        << "no box with the caption of message 102";
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitExit(30s), 0) << "the program did not end normally";
    EXPECT_TRUE(exitedItself_);
    const std::string forms = ReadFile(dir_ / "Forms.gin");
    EXPECT_NE(forms.find("FormWidth="), std::string::npos) << forms;
    EXPECT_NE(forms.find("WindowState=0"), std::string::npos) << forms;
    const std::string settings = ReadFile(dir_ / "nutdesk.gin");
    EXPECT_NE(settings.find("[Maintenance]"), std::string::npos);
    EXPECT_NE(settings.find("[TWinComms]"), std::string::npos);
}

// The boxes that the start shows (here the one saying the data folder was
// made, as the main window first shows) hold back neither the collection
// that the settings start nor the windows they open: while the box waits for
// the user, every cycle pressed is collected and filed, and the numerical
// monitor opens beneath it.
TEST_F(EndToEnd, CollectsBeneathABoxTheStartShows) {
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2));
    CollectBeneathTheStartsBox("Information");
}

// A file warning that the start shows before it says that it made the data
// folder (here: spindle 1's entry of the collection table is out of range;
// spindle 1 is not collected) waits for the user above a collection that
// files into that folder: the folder is there already, so every cycle is
// filed beneath the warning, and no notice says that saving failed.
TEST_F(EndToEnd, CollectsBeneathAFileWarningTheStartShowsBeforeItMadeTheDataFolder) {
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2));
    std::string table = ReadFile(dir_ / "ReceiveSetting.gdt");
    ASSERT_EQ(table.size(), 640u);
    const int32_t outOfRange = 7; // spindle 1's NumReceive
    std::memcpy(table.data(), &outOfRange, sizeof outOfRange);
    WriteFile(dir_ / "ReceiveSetting.gdt", table);
    CollectBeneathTheStartsBox("File error");
}

// The data folder cannot be made as the program starts (a file has its
// name): the box saying so stays up while collection goes on beneath it. The
// first cycle read on each spindle waits in the program, and the controller
// goes round its rings (of 6) past their read indexes and on by two. Once the
// user has made the folder, the program files what waited, then every record
// the rings hold, oldest first, and then what is pressed after, each once and
// in order, with the box still up: what is lost is what was written over and
// the oldest record, in the slot the controller writes next.
TEST_F(EndToEnd, FilesWhatTheRingsHoldOnceTheFolderTheStartsBoxNamesIsMade) {
    constexpr int kRing = 6;
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2) +
            "[TWinComms]\r\nZTQ_ZTQNumeCount=6\r\nZTQ_ZTQWaveCount=6\r\n");
    fs::remove(dir_ / "Data");
    WriteFile(dir_ / "Data", "x");
    model_ = std::make_unique<emu::PressModel>(emulator_, kRing, kRing);
    for (int s : kSpindles)
        model_->SetState(s, 0x4000);
    Start({}, dir_ / "errors.txt");
    X11Windows x;
    ASSERT_TRUE(x.Open());
    ASSERT_TRUE(WaitFor([&] { return x.Find("Warning") != 0; }, 20s))
        << "no box says that the data folder could not be made";
    ASSERT_TRUE(WaitFor([&] { return StateWasRead(); }, 20s)) << "no collection beneath the box";
    // How often the poll has looked at a spindle's result ring.
    auto looks = [&](int s) {
        int n = 0;
        for (const auto& e : emulator_.Log())
            n += e.valid && e.request.command == 'R' && e.request.spindle == s &&
                 e.request.area == 'R' && e.request.address == emu::kResultPointer;
        return n;
    };
    auto looked = [&] {
        std::map<int, int> before;
        for (int s : kSpindles)
            before[s] = looks(s);
        return WaitFor(
            [&] {
                for (int s : kSpindles)
                    if (looks(s) <= before[s])
                        return false;
                return true;
            },
            30s);
    };
    ProduceCycle(0);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }, 30s)) << "the first cycles were not read";
    int k = 1;
    while (k <= kRing + 2) { // never a whole ring between two looks
        for (int i = 0; i < kRing - 1 && k <= kRing + 2; ++i)
            ProduceCycle(k++);
        ASSERT_TRUE(looked());
    }
    fs::remove(dir_ / "Data");
    fs::create_directory(dir_ / "Data");
    // 1 and 2 were written over, and 3 is in the slot written next.
    const std::vector<int> filed{0, 4, 5, 6, 7, 8, 9, 10};
    auto filedBytes = [&](const char* extension) {
        std::error_code ec;
        uintmax_t bytes = 0;
        for (const auto& e : fs::directory_iterator(dir_ / "Data", ec))
            if (e.path().extension() == extension)
                bytes += fs::file_size(e.path(), ec);
        return bytes;
    };
    auto filedUpTo = [&](size_t n) {
        return WaitFor(
            [&] { return filedBytes(".gnd") == 2 * n * 120 && filedBytes(".ggi") == 2 * n * 136; },
            30s);
    };
    EXPECT_TRUE(filedUpTo(filed.size() - 2)) << filedBytes(".gnd") << " bytes of results, "
                                             << filedBytes(".ggi") << " bytes of the wave index";
    ProduceCycle(k++);
    ProduceCycle(k++);
    EXPECT_TRUE(filedUpTo(filed.size())) << filedBytes(".gnd") << " bytes of results, "
                                         << filedBytes(".ggi") << " bytes of the wave index";
    EXPECT_NE(x.Find("Warning"), 0u) << "the box is no longer up";
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitExit(30s), 0) << "the program did not end normally";

    std::map<int, std::vector<std::string>> results, waves;
    for (const auto& e : fs::directory_iterator(dir_ / "Data")) {
        const std::string bytes = ReadFile(e.path());
        const size_t size = e.path().extension() == ".gnd" ? 120 : 136;
        if (e.path().extension() != ".gnd" && e.path().extension() != ".ggi")
            continue;
        for (size_t at = 0; at + size <= bytes.size(); at += size)
            (size == 120 ? results : waves)[static_cast<uint8_t>(bytes[at + 1])].push_back(
                bytes.substr(at, 120));
    }
    for (int s : kSpindles) {
        SCOPED_TRACE(s);
        ASSERT_EQ(results[s].size(), filed.size());
        ASSERT_EQ(waves[s].size(), filed.size());
        for (size_t i = 0; i < filed.size(); ++i) {
            const auto c = static_cast<size_t>(filed[i]);
            EXPECT_EQ(results[s][i], DecodedBytes(results_[s][c], 60)) << "cycle " << c;
            EXPECT_EQ(waves[s][i], DecodedBytes(waves_[s][c], 60)) << "cycle " << c;
        }
    }
}

// Records read while the data folder refuses them wait in the program, one
// result and one wave per spindle. SIGTERM tries the folder once more: one
// that takes writes again gets every record exactly once; one that still
// refuses leaves the count on standard error and in the operation history.
class HeldRecordsAtASignal : public EndToEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldRecordsAtASignal, AreFiledOnceMoreOrCountedAsLost) {
    const bool writableAgain = GetParam();
    auto refusing = CollectWithRecordsHeld();
    ASSERT_FALSE(HasFatalFailure());
    // Stopped, the program cannot file what waits on a spindle's turn before
    // the signal comes.
    ASSERT_NO_FATAL_FAILURE(SignalStopped({SIGTERM}, [&] {
        if (writableAgain)
            refusing.reset();
    }));
    EXPECT_EQ(WaitExit(30s), 0) << "the program did not end normally";
    EXPECT_TRUE(exitedItself_);
    refusing.reset();

    const std::string errors = ReadFile(dir_ / "errors.txt");
    const std::string history = ReadFile(dir_ / "OperationHistory.txt");
    const std::string lost =
        "4 collected results and waves could not be written to the data folder and were lost";
    if (writableAgain) {
        CheckDayFiles();
        EXPECT_EQ(errors.find("were lost"), std::string::npos) << errors;
        EXPECT_EQ(history.find("were lost"), std::string::npos) << history;
    } else {
        EXPECT_NE(errors.find("nutdesk: " + lost + "\n"), std::string::npos) << errors;
        EXPECT_NE(history.find(lost), std::string::npos) << history;
        EXPECT_TRUE(fs::is_empty(dir_ / "Data"));
        EXPECT_NE(ReadFile(dir_ / "Forms.gin").find("FormWidth="), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, HeldRecordsAtASignal, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FolderWritableAgain" : "FolderStillRefusing";
                         });

// The signals a system sends come in a row: a shutdown or the end of a
// login session sends SIGTERM and then SIGHUP to the session's processes, a
// closed terminal SIGHUP, SIGCONT and SIGHUP to its foreground job. The first
// begins the close and the others are absorbed: the records that waited for
// the data folder are filed exactly once and the settings are written, as
// for one signal. A close that Ctrl+C (Ctrl+\) began ends by SIGINT
// (SIGQUIT, without a core dump) once all of that is done, as a shell
// expects of a program the key ended; the others end with status 0.
struct SignalRow {
    const char* name;
    std::vector<int> signals; // the first while the program is stopped
};

class SignalsInARow : public EndToEnd, public ::testing::WithParamInterface<SignalRow> {};

TEST_P(SignalsInARow, CloseTheProgramOnceAsOneSignalDoes) {
    const std::vector<int>& row = GetParam().signals;
    dumpsCore_ = true;
    auto refusing = CollectWithRecordsHeld();
    ASSERT_FALSE(HasFatalFailure());
    // An exchange waits on a slow link when the signals come, so the close
    // can only begin after all of them have arrived.
    emulator_.SetLatency(1500ms);
    const int reads = StateReads();
    ASSERT_TRUE(WaitFor([&] { return StateReads() > reads; }, 10s));
    // The records wait in the program when the first signal comes; the data
    // folder takes them again from then on. What the program wrote of its
    // layout so far is gone: its close writes it anew.
    ASSERT_NO_FATAL_FAILURE(SignalStopped({row[0]}, [&] {
        refusing.reset();
        fs::remove(dir_ / "Forms.gin");
    }));
    for (size_t i = 1; i < row.size(); ++i) {
        // As the system spaces them.
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(kill(pid_, row[i]), 0);
    }
    const int status = WaitExit(60s);
    EXPECT_FALSE(coreDumped_);
    if (row[0] == SIGINT || row[0] == SIGQUIT) {
        EXPECT_EQ(status, 128 + row[0]) << "the program did not end by the key's signal";
        EXPECT_FALSE(exitedItself_);
    } else {
        EXPECT_EQ(status, 0) << "the program did not end by its close";
        EXPECT_TRUE(exitedItself_);
    }
    CheckDayFiles();
    EXPECT_EQ(ReadFile(dir_ / "errors.txt").find("were lost"), std::string::npos);
    const std::string forms = ReadFile(dir_ / "Forms.gin");
    EXPECT_NE(forms.find("FormWidth="), std::string::npos) << forms;
    EXPECT_NE(forms.find("WindowState="), std::string::npos) << forms;
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, SignalsInARow,
    ::testing::Values(SignalRow{"ShutdownTermThenHangup", {SIGTERM, SIGHUP}},
                      SignalRow{"ClosedTerminalHangupContinueHangup", {SIGHUP, SIGCONT, SIGHUP}},
                      SignalRow{"InterruptThenTerminate", {SIGINT, SIGTERM}},
                      SignalRow{"QuitThenTerminate", {SIGQUIT, SIGTERM}}),
    [](const ::testing::TestParamInfo<SignalRow>& info) { return info.param.name; });

// Ctrl+C or Ctrl+\ once more while the program closes (the link slow to
// answer holds it up): the person wants it gone, and it ends at once, killed
// by the second key's signal as the shell sees a program that the key ends,
// without a core dump.
struct TwoKeys {
    const char* name;
    int first;
    int second;
};

void PrintTo(const TwoKeys& k, std::ostream* os) {
    *os << k.name;
}

class SecondKey : public EndToEnd, public ::testing::WithParamInterface<TwoKeys> {};

TEST_P(SecondKey, EndsTheProgramAtOnceByItsSignal) {
    const TwoKeys& keys = GetParam();
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2));
    dumpsCore_ = true;
    Start();
    X11Windows x;
    unsigned long window = 0;
    ASSERT_NO_FATAL_FAILURE(WaitForCollection(x, window));
    // The next exchange waits on the link when the first key comes. What the
    // program wrote of its layout so far is gone: its close would write it
    // anew.
    emulator_.SetLatency(3000ms);
    const int reads = StateReads();
    ASSERT_TRUE(WaitFor([&] { return StateReads() > reads; }, 10s));
    fs::remove(dir_ / "Forms.gin");
    ASSERT_EQ(kill(pid_, keys.first), 0);
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(kill(pid_, keys.second), 0);
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 10s))
        << "the second key did not end the program";
    pid_ = 0;
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), keys.second);
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_FALSE(fs::exists(dir_ / "core"));
    EXPECT_FALSE(fs::exists(dir_ / "Forms.gin")) << "the close ran to its end";
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, SecondKey,
                         ::testing::Values(TwoKeys{"InterruptTwice", SIGINT, SIGINT},
                                           TwoKeys{"QuitTwice", SIGQUIT, SIGQUIT},
                                           TwoKeys{"InterruptThenQuit", SIGINT, SIGQUIT},
                                           TwoKeys{"QuitThenInterrupt", SIGQUIT, SIGINT}),
                         [](const ::testing::TestParamInfo<TwoKeys>& info) {
                             return info.param.name;
                         });

// A program started with SIGHUP ignored (nohup) keeps it ignored: a hang-up
// leaves it collecting, and it ends only at the signal it takes.
TEST_F(EndToEnd, AHangupIgnoredAtStartStaysIgnored) {
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2));
    Start({}, {}, {SIGHUP});
    X11Windows x;
    unsigned long window = 0;
    ASSERT_NO_FATAL_FAILURE(WaitForCollection(x, window));
    ASSERT_EQ(kill(pid_, SIGHUP), 0);
    // The poll goes on reading the spindles' states well after the hang-up.
    const int reads = StateReads();
    ASSERT_TRUE(WaitFor([&] { return StateReads() >= reads + 6; }, 20s))
        << "the program stopped collecting at SIGHUP";
    ProduceCycle(0);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }, 30s));
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitExit(30s), 0);
    EXPECT_TRUE(exitedItself_);
    CheckDayFiles();
}

// The desktop session asks the program to save what it holds at a
// checkpoint and before a logout that another program then cancels: each
// time it saves what its close saves (its own and its monitor's settings,
// the store's collection switches) and goes on collecting, its windows as
// they were. When the session really ends, its request to quit closes the
// program as a signal does, without a question.
TEST_F(EndToEnd, TheSessionsSavesKeepTheProgramAndTheSessionsEndClosesIt) {
    TestSessionManager session;
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    sessionManager_ = session.Address();
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    Install(ndtest::LoopbackLinkSection(port, 2));
    WriteFile(dir_ / "Forms.gin",
              "[Main]\r\nTimer2Interval=100\r\n[StartDisplay]\r\nCollect=1\r\nNumerical=1\r\n");
    Start({}, dir_ / "errors.txt");
    X11Windows x;
    unsigned long window = 0;
    ASSERT_NO_FATAL_FAILURE(WaitForCollection(x, window));
    ASSERT_TRUE(session.WaitForClient(20s)) << "the program did not join the session";

    // What the program wrote so far is gone; each save writes it anew.
    auto forget = [&] {
        WriteFile(dir_ / "Forms.gin", "[Main]\r\nTimer2Interval=100\r\n");
        fs::remove(dir_ / "ReceiveSetting.gdt");
    };
    auto expectSaved = [&](const char* when) {
        const std::string forms = ReadFile(dir_ / "Forms.gin");
        EXPECT_NE(forms.find("FormWidth="), std::string::npos) << when << "\n" << forms;
        const size_t monitor = forms.find("[CNume]");
        EXPECT_NE(monitor, std::string::npos) << when << "\n" << forms;
        if (monitor != std::string::npos) {
            EXPECT_NE(forms.find("DisplayMode=", monitor), std::string::npos) << when;
        }
        EXPECT_TRUE(fs::exists(dir_ / "ReceiveSetting.gdt") &&
                    fs::file_size(dir_ / "ReceiveSetting.gdt") == 640u)
            << when;
        EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << when << ": the program ended";
        EXPECT_NE(x.Find(kCaption), 0u) << when << ": the main window is gone";
    };

    forget();
    ASSERT_TRUE(session.SaveYourself(false, 20s)) << "no answer to the checkpoint";
    session.SaveComplete();
    expectSaved("checkpoint");

    forget();
    ASSERT_TRUE(session.SaveYourself(true, 20s)) << "no answer to the save before a logout";
    expectSaved("logout");
    session.ShutdownCancelled();

    // Still collecting after the cancelled logout.
    ProduceCycle(0);
    ProduceCycle(1);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }, 30s));
    // A wave is filed a moment after the controller's ring is read to its
    // end: both day files are waited for.
    ASSERT_TRUE(WaitFor(
        [&] {
            int complete = 0;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir_ / "Data", ec)) {
                const auto ext = e.path().extension();
                const uintmax_t size = fs::file_size(e.path(), ec);
                complete += (ext == ".gnd" && size == 2u * 2u * 120u) ||
                            (ext == ".ggi" && size == 2u * 2u * 136u);
            }
            return complete == 2;
        },
        30s));
    CheckDayFiles();

    // The session ends while records wait for a data folder that refuses
    // them: the close asks nothing about them, as a signal's does.
    ndtest::ReadOnlyFolder refusing(dir_ / "Data");
    ProduceCycle(2);
    ASSERT_TRUE(WaitFor([&] { return Drained(); }, 30s));
    ASSERT_TRUE(session.SaveYourself(true, 20s));
    session.Die();
    EXPECT_EQ(WaitExit(30s), 0) << "the program did not end by its close";
    EXPECT_TRUE(exitedItself_);
    EXPECT_NE(ReadFile(dir_ / "errors.txt")
                  .find("4 collected results and waves could not be written to the data "
                        "folder and were lost"),
              std::string::npos);
    EXPECT_NE(ReadFile(dir_ / "Forms.gin").find("FormWidth="), std::string::npos);
}

// A display the program cannot use: DISPLAY left from an ssh session whose
// forwarding is gone (nobody serves it), or a display that refuses this
// user's key (sudo from a desktop session, XAUTHORITY naming no key or
// another one). The program names the display, the cause and what to do in
// one line of its own, with no line from the toolkit or the X library (and
// not the toolkit's advice to reinstall it), writes nothing and ends with
// status 1. So too when the display takes the connection and never answers
// (the forwarding's far end is gone), where the toolkit would wait for ever.
enum class UnusableDisplay { NotServed, NoKey, WrongKey, HoldsTheConnection };

struct UnusableCase {
    const char* name;
    UnusableDisplay display;
    const char* cause; // what the line says after the display's name
    const char* todo;  // and what it says to do
};

void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class EndToEndUnusableDisplay : public EndToEnd,
                                public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(EndToEndUnusableDisplay, IsNamedInOneLineAndTheProgramEndsWithStatusOne) {
    const UnusableCase& c = GetParam();
    Install(ndtest::LoopbackLinkSection(ndtest::FreeUdpPort(), 2));
    fs::remove(dir_ / "Forms.gin");
    const TempDir keys;
    ndtest::KeyedDisplay keyed(keys.Dir());
    ndtest::SilentDisplay silent;
    std::string display;
    std::string keyFile = "/dev/null";
    if (c.display == UnusableDisplay::NotServed) {
        int number = 90;
        while (number < 200 && (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                                fs::exists("/tmp/.X" + std::to_string(number) + "-lock")))
            ++number;
        display = ":" + std::to_string(number);
    } else if (c.display == UnusableDisplay::HoldsTheConnection) {
        display = silent.Name();
    } else {
        display = keyed.Name();
        keyFile = c.display == UnusableDisplay::NoKey ? keyed.NoKeys() : keyed.WrongKeys();
    }
    ASSERT_FALSE(display.empty()) << "the test's display did not start";
    // Every file beside the program, with its size and time of writing.
    auto files = [&] {
        std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> all;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.is_regular_file())
                all[e.path().string()] = {e.file_size(), e.last_write_time()};
        return all;
    };
    const auto before = files();
    int status = -1;
    const auto started = std::chrono::steady_clock::now();
    // A program that waits for ever is killed after a minute.
    const std::string said =
        Shell("env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=" + display + " XAUTHORITY='" +
                  keyFile + "' timeout -s KILL 60 '" + (dir_ / "nutdesk").string() + "' 2>&1",
              &status);
    // Named while a person still waits for it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    EXPECT_EQ(status, 1) << said;
    EXPECT_EQ(said.find("nutdesk: the display " + display + " " + c.cause), 0u) << said;
    EXPECT_NE(said.find(c.todo), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.back(), '\n') << said;
    EXPECT_EQ(said.find("Reinstalling"), std::string::npos) << said;
    // The display's reason for a refusal is given once, as the toolkit's
    // connection met it.
    const std::string refuses = "refuses the connection (";
    if (const size_t open = said.find(refuses); open != std::string::npos) {
        const size_t from = open + refuses.size();
        const std::string reason = said.substr(from, said.find("): ", from) - from);
        ASSERT_FALSE(reason.empty()) << said;
        const std::string head = reason.substr(0, 16);
        size_t times = 0;
        for (size_t at = reason.find(head); at != std::string::npos; at = reason.find(head, at + 1))
            ++times;
        EXPECT_EQ(times, 1u) << said;
    }
    EXPECT_FALSE(fs::exists(dir_ / "Forms.gin"));
    EXPECT_TRUE(files() == before) << "files beside the program were written";
}

INSTANTIATE_TEST_SUITE_P(Displays, EndToEndUnusableDisplay,
                         ::testing::Values(UnusableCase{"NotServed", UnusableDisplay::NotServed,
                                                        "does not answer", "Set DISPLAY"},
                                           UnusableCase{"NoKey", UnusableDisplay::NoKey,
                                                        "refuses the connection", "set XAUTHORITY"},
                                           UnusableCase{"WrongKey", UnusableDisplay::WrongKey,
                                                        "refuses the connection", "set XAUTHORITY"},
                                           UnusableCase{"HoldsTheConnection",
                                                        UnusableDisplay::HoldsTheConnection,
                                                        "does not answer", "Set DISPLAY"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C while the program waits at its start for a display that holds the
// connection ends it at once by SIGINT (so that a shell loop around it stops
// too), with nothing written.
TEST_F(EndToEnd, CtrlCWhileTheDisplayHoldsTheConnectionEndsTheProgramBySigint) {
    Install(ndtest::LoopbackLinkSection(ndtest::FreeUdpPort(), 2));
    fs::remove(dir_ / "Forms.gin");
    ndtest::SilentDisplay silent;
    ASSERT_FALSE(silent.Name().empty()) << "the test's display did not start";
    environment_ = {"DISPLAY=" + silent.Name(), "WAYLAND_DISPLAY", "XAUTHORITY=/dev/null"};
    Start({}, dir_ / "errors.txt");
    ASSERT_TRUE(WaitFor([&] { return silent.Taken() > 0; }, 60s)) << "the program did not connect\n"
                                                                  << ReadFile(dir_ / "errors.txt");
    ASSERT_EQ(kill(pid_, SIGINT), 0);
    EXPECT_EQ(WaitExit(60s), 128 + SIGINT) << ReadFile(dir_ / "errors.txt");
    EXPECT_EQ(ReadFile(dir_ / "errors.txt"), "");
    EXPECT_FALSE(fs::exists(dir_ / "Forms.gin"));
}

// When the toolkit starts after all (here on its second platform, once the
// display refused the key), what the X library wrote meanwhile is passed on
// as it was: the program tells nothing of its own about the display, and
// what it says later follows (a wrong argument ends it with status 2).
TEST_F(EndToEnd, WhatTheXLibraryWroteWhileTheToolkitStartedIsPassedOnWhenItStarts) {
    Install(ndtest::LoopbackLinkSection(ndtest::FreeUdpPort(), 2));
    const TempDir keys;
    ndtest::KeyedDisplay keyed(keys.Dir());
    ASSERT_FALSE(keyed.Name().empty()) << "the test's display did not start";
    int status = -1;
    const std::string said =
        Shell("env -u WAYLAND_DISPLAY QT_QPA_PLATFORM='xcb;offscreen' DISPLAY=" + keyed.Name() +
                  " XAUTHORITY='" + keyed.NoKeys() + "' '" + (dir_ / "nutdesk").string() +
                  "' --device COM1 2>&1",
              &status);
    EXPECT_EQ(status, 2) << said;
    const size_t refused = said.find("Authorization required");
    EXPECT_NE(refused, std::string::npos) << said;
    EXPECT_LT(refused, said.find("nutdesk: --device")) << said;
    EXPECT_EQ(said.find("the display"), std::string::npos) << said;
}

// Whether the program checks the display before the toolkit starts follows
// the platform the toolkit starts on: the first that -platform names, else
// the first in QT_QPA_PLATFORM, which -platform overrides. DISPLAY names a
// display that holds the connection and never answers: on the X platform the
// program names it as a display that does not answer and ends with status
// 1; on another (offscreen, a Wayland compositor's) the toolkit starts
// without it, and the program goes on (here to its command line, whose
// wrong argument ends it with status 2).
struct PlatformCase {
    const char* name;
    std::vector<std::string> args;
    const char* variable; // QT_QPA_PLATFORM, or nullptr: not set
    bool named;
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.name;
}

class PlatformAsked : public EndToEnd, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformAsked, DecidesWhetherTheDisplayIsChecked) {
    const PlatformCase& c = GetParam();
    Install(ndtest::LoopbackLinkSection(ndtest::FreeUdpPort(), 2));
    ndtest::SilentDisplay silent;
    ASSERT_FALSE(silent.Name().empty()) << "the test's display did not start";
    environment_ = {"DISPLAY=" + silent.Name(), "WAYLAND_DISPLAY", "XAUTHORITY=/dev/null",
                    c.variable ? std::string("QT_QPA_PLATFORM=") + c.variable : "QT_QPA_PLATFORM"};
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--device", "COM1"});
    Start(args, dir_ / "errors.txt");
    // A program that waits on the display for ever is killed at the end.
    const int status = WaitExit(60s);
    const std::string said = ReadFile(dir_ / "errors.txt");
    if (c.named) {
        EXPECT_EQ(status, 1) << said;
        EXPECT_EQ(said.find("nutdesk: the display " + silent.Name() + " does not answer"), 0u)
            << said;
    } else {
        EXPECT_EQ(status, 2) << said;
        EXPECT_NE(said.find("nutdesk: --device"), std::string::npos) << said;
        EXPECT_EQ(said.find("the display"), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PlatformAsked,
    ::testing::Values(
        PlatformCase{"ArgumentNamesXOverTheVariable", {"-platform", "xcb"}, "offscreen", true},
        PlatformCase{"ArgumentWithTwoDashesNamesX", {"--platform", "xcb"}, "offscreen", true},
        PlatformCase{"ArgumentNamesOffscreen", {"-platform", "offscreen"}, nullptr, false},
        PlatformCase{
            "ArgumentNamesOffscreenOverTheVariable", {"-platform", "offscreen"}, "xcb", false},
        PlatformCase{"VariableNamesOffscreen", {}, "offscreen", false},
        PlatformCase{"VariableNamesOffscreenFirst", {}, "offscreen;xcb", false},
        PlatformCase{"VariableNamesXFirst", {}, "xcb;offscreen", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A display that answers, however late a loaded machine makes it answer, is
// used: one whose answers come seconds late, and one whose server drops a
// connection that comes as it resets once its last client has gone (Xvfb
// does; here the moment is drawn out to seconds). The program starts on it
// (and goes on to its command line, whose wrong argument ends it with
// status 2) without a word about the display.
struct LateCase {
    const char* name;
    std::chrono::milliseconds answerAfter;
    std::chrono::milliseconds resetFor;
};

void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayAnsweringLate : public EndToEnd, public ::testing::WithParamInterface<LateCase> {};

TEST_P(DisplayAnsweringLate, IsUsed) {
    const LateCase& c = GetParam();
    Install(ndtest::LoopbackLinkSection(ndtest::FreeUdpPort(), 2));
    const TempDir keys;
    ndtest::KeyedDisplay keyed(keys.Dir());
    ASSERT_FALSE(keyed.Name().empty()) << "the test's display did not start";
    ndtest::ForwardedDisplay forwarded(keyed.Name(), c.answerAfter, c.resetFor);
    ASSERT_FALSE(forwarded.Name().empty()) << "no port for the test's display";
    keyed.AddKeyFor(forwarded.Name());
    environment_ = {"DISPLAY=" + forwarded.Name(), "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                    "XAUTHORITY=" + keyed.Keys(), "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    Start({"--device", "COM1"}, dir_ / "errors.txt");
    const int status = WaitExit(90s);
    const std::string said = ReadFile(dir_ / "errors.txt");
    EXPECT_EQ(status, 2) << said;
    EXPECT_NE(said.find("nutdesk: --device"), std::string::npos) << said;
    EXPECT_EQ(said.find("the display"), std::string::npos) << said;
    EXPECT_EQ(forwarded.Dropped(), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayAnsweringLate,
                         ::testing::Values(LateCase{"AnswersAfterSevenSeconds", 7s, 0s},
                                           LateCase{"DropsAConnectionAsItResets", 0s, 3s}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the toolkit says while it starts (here its account of the platform
// it loads) reaches the standard error once, before what the program says
// next.
TEST_F(EndToEnd, WhatTheToolkitSaysWhileItStartsIsSaidOnce) {
    Install(ndtest::LoopbackLinkSection(ndtest::FreeUdpPort(), 2));
    environment_ = {"QT_QPA_PLATFORM=offscreen", "QT_LOGGING_RULES=qt.qpa.plugin=true",
                    "QT_MESSAGE_PATTERN"};
    Start({"--device", "COM1"}, dir_ / "errors.txt");
    EXPECT_EQ(WaitExit(60s), 2);
    const std::string said = ReadFile(dir_ / "errors.txt");
    const std::string loaded = "qt.qpa.plugin: Successfully loaded Qt platform plugin";
    const size_t first = said.find(loaded);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(loaded, first + 1), std::string::npos) << said;
    EXPECT_LT(first, said.find("nutdesk: --device")) << said;
}

// A library that crashes inside the toolkit's start (a stand-in for the X
// library whose connection to the display writes a report and then ends
// the process) has its report reach the standard error before the process
// dies, whatever ends it; the program says nothing of its own about the
// display. The stand-in's own end follows its report: the C library's words
// on the bad free, or under the sanitizers the report of the one that
// caught it. A fatal signal ends the start with that signal's status however
// it came: sent (a fault's signal too, which no instruction raises again),
// a fault, a trap that the kernel raises after the instruction, a stack
// overflow, a memory error that the kernel tells of;
// also in the check of the display, which runs in a thread of its own before
// the toolkit starts.
struct CrashCase {
    const char* name;
    const char* how;
    int status;          // as WaitExit() tells it
    const char* after;   // said after the report ("": nothing asked)
    int sanitizedStatus; // the same in the sanitizer build
    const char* sanitizedAfter;
    const char* inside = "XOpenDisplay"; // the function that crashes
    // The stand-in gives the main thread an alternate signal stack of its
    // own as it is loaded, which must stay the thread's.
    bool ownStack = false;
};

void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.name;
}

class CrashInsideTheToolkitsStart : public EndToEnd,
                                    public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashInsideTheToolkitsStart, HasItsReportReachTheStandardError) {
    const CrashCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    const bool sanitized = true;
#else
    const bool sanitized = false;
#endif
    Install(ndtest::LoopbackLinkSection(ndtest::FreeUdpPort(), 2));
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    environment_ = {
        std::string("LD_PRELOAD=") + ND_CRASH_IN_CONNECT,
        std::string("ND_CRASH_IN_CONNECT=") + c.how, std::string("ND_CRASH_INSIDE=") + c.inside,
        std::string("ND_CRASH_OWN_STACK=") + (c.ownStack ? "1" : "0"), "WAYLAND_DISPLAY",
        "QT_QPA_PLATFORM=xcb",
        // The stand-in comes before the sanitizer's runtime.
        "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"};
    Start({}, dir_ / "errors.txt");
    const int status = WaitExit(60s);
    const std::string said = ReadFile(dir_ / "errors.txt");
    EXPECT_EQ(status, sanitized ? c.sanitizedStatus : c.status) << said;
    const std::string report =
        "crash-in-connect: the report of a crash inside " + std::string(c.inside) + "\n";
    EXPECT_EQ(said.find(report), 0u) << said;
    EXPECT_NE(said.find(sanitized ? c.sanitizedAfter : c.after, report.size()), std::string::npos)
        << said;
    EXPECT_EQ(said.find("the display"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    EndToEnd, CrashInsideTheToolkitsStart,
    ::testing::Values(
        CrashCase{"RaisesSegv", "raise", 128 + SIGSEGV, "", 1, "AddressSanitizer: SEGV"},
        CrashCase{"WritesThroughNull", "fault", 128 + SIGSEGV, "", 1,
                  "runtime error: store to null pointer"},
        CrashCase{"Aborts", "abort", 128 + SIGABRT, "", 128 + SIGABRT, ""},
        CrashCase{"Exits", "exit", 1, "", 1, ""},
        CrashCase{"IsSentAnAbortByKill", "kill", 128 + SIGABRT, "", 128 + SIGABRT, ""},
        CrashCase{"IsSentASegvByKill", "kill-segv", 128 + SIGSEGV, "", 1, "AddressSanitizer: SEGV"},
        CrashCase{"IsSentABusErrorByKill", "kill-bus", 128 + SIGBUS, "", 1,
                  "AddressSanitizer: BUS"},
        CrashCase{"FreesWhatItDidNotAllocate", "free", 128 + SIGABRT, "free(): invalid pointer", 1,
                  "AddressSanitizer: attempting free on address which was not malloc()-ed"},
        CrashCase{"HitsABreakpoint", "trap", 128 + SIGTRAP, "", 128 + SIGTRAP, ""},
        CrashCase{"IsTrappedBySeccomp", "seccomp", 128 + SIGSYS, "", 128 + SIGSYS, ""},
        CrashCase{"OverflowsItsStack", "overflow", 128 + SIGSEGV, "", 1,
                  "AddressSanitizer: stack-overflow"},
        CrashCase{"OverflowsItsStackWithAnAlternateStackOfItsOwn", "overflow", 128 + SIGSEGV, "", 1,
                  "AddressSanitizer: stack-overflow", "XOpenDisplay", true},
        CrashCase{"IsToldOfAMemoryErrorNoInstructionWaitsOn", "memory", 128 + SIGBUS, "", 1,
                  "AddressSanitizer: BUS"},
        CrashCase{"HitsABreakpointInTheDisplayCheck", "trap", 128 + SIGTRAP, "", 128 + SIGTRAP, "",
                  "xcb_connect"},
        CrashCase{"OverflowsItsStackInTheDisplayCheck", "overflow", 128 + SIGSEGV, "", 1,
                  "AddressSanitizer: stack-overflow", "xcb_connect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndToEnd, StartsFromABuildOfTheRunCommandsTargetsWithItsShippedFiles) {
    if (std::string(ND_NINJA).empty())
        GTEST_SKIP() << "reads the graph of a Ninja build";
    const std::vector<std::string> targets = ndtest::RunCommandTargets(ND_SOURCE_DIR);
    ASSERT_NE(std::find(targets.begin(), targets.end(), "nutdesk"), targets.end())
        << "scripts/run.sh names no targets";
    const std::set<std::string> files =
        ndtest::RuntimeFilesOf(targets, ND_NINJA, ND_BUILD_DIR, ND_RUNTIME);
    // Messages, translations and the program editor's dictionary come with
    // the program.
    for (const char* f : {"nutdesk", "Message.gls", "Language.gls", "code.gin", "input.gin"})
        ASSERT_EQ(files.count(f), 1u) << f << " is not built with the run command's targets";
    for (const std::string& f : files) {
        fs::create_directories((dir_ / f).parent_path());
        fs::copy_file(fs::path(ND_RUNTIME) / f, dir_ / f);
    }
    EXPECT_EQ(ReadFile(dir_ / "code.gin"), ReadFile(fs::path(ND_SOURCE_DIR) / "data/code.gin"));

    // The test's own settings: the link to the emulator, and a data folder
    // that does not exist yet, so the first start says it created it.
    const int port = ndtest::FreeUdpPort();
    ASSERT_TRUE(emulator_.ListenUdp(port, ndtest::kEmulatorAddress));
    WriteFile(dir_ / "nutdesk.gin", ndtest::LoopbackLinkSection(port, 2));
    WriteFile(dir_ / "FolderSetting.gin",
              "[DataSave]\r\nFolder=" + (dir_ / "Data").string() + "\r\n");
    Start();

    // The box carries the caption of its message ("Message" when the message
    // file is missing), the main window its translated caption.
    X11Windows x;
    ASSERT_TRUE(x.Open());
    unsigned long box = 0, window = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = x.Find("Information")) != 0; }, 20s))
        << "no box with the caption of message 102";
    x.RequestClose(box);
    ASSERT_TRUE(WaitFor([&] { return (window = x.Find(kCaption)) != 0; }, 20s))
        << "the main window did not appear with its caption";
    EXPECT_TRUE(fs::is_directory(dir_ / "Data"));
    x.RequestClose(window);
    EXPECT_EQ(WaitExit(20s), 0) << "the program did not end normally";
}

} // namespace
