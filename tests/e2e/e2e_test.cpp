// The program end to end: the real binary, started in a real window (Xvfb)
// with a settings set of its own, collects from the emulator over UDP on
// loopback or over the serial link on the emulator's pseudo-terminal; after
// N cycles it is closed as a user would close it, and the day's files must
// hold exactly what the emulator produced. The program also starts from what
// a build of the run command's targets alone puts beside it.
#include "tests/e2e/X11Window.h"
#include "tests/emulator/Emulator.h"
#include "tests/emulator/PressModel.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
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
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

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

// The text between `open` and the next `close` at or after `from`; `from`
// moves past it. Empty (and `from` at the end) when there is none.
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    size_t& from) {
    const size_t begin = text.find(open, from);
    const size_t end = begin == std::string::npos ? begin : text.find(close, begin + open.size());
    if (end == std::string::npos) {
        from = text.size();
        return {};
    }
    from = end + close.size();
    return text.substr(begin + open.size(), end - begin - open.size());
}

// The targets scripts/run.sh builds (its ND_BUILD_TARGETS).
std::vector<std::string> RunCommandTargets() {
    size_t at = 0;
    std::istringstream words(Between(ReadFile(fs::path(ND_SOURCE_DIR) / "scripts/run.sh"),
                                     "ND_BUILD_TARGETS=\"", "\"", at));
    std::vector<std::string> targets;
    for (std::string t; words >> t;)
        targets.push_back(t);
    return targets;
}

// The files a build of exactly `targets` makes in the runtime folder (paths
// relative to it): the nodes of the build's own graph for those targets that
// lie there.
std::set<std::string> RuntimeFilesOf(const std::vector<std::string>& targets) {
    std::string cmd = std::string("'") + ND_NINJA + "' -C '" + ND_BUILD_DIR + "' -t graph";
    for (const std::string& t : targets)
        cmd += " '" + t + "'";
    const std::string graph = Shell(cmd);
    const fs::path runtime = fs::path(ND_RUNTIME).lexically_normal();
    std::set<std::string> files;
    for (size_t at = 0; at < graph.size();) {
        fs::path p = Between(graph, "[label=\"", "\"", at);
        if (p.empty())
            continue;
        if (p.is_relative())
            p = fs::path(ND_BUILD_DIR) / p;
        const fs::path rel = p.lexically_normal().lexically_relative(runtime);
        if (!rel.empty() && *rel.begin() != ".." && fs::is_regular_file(p))
            files.insert(rel.string());
    }
    return files;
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

    void Start(std::vector<std::string> args = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
                env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = (dir_ / "nutdesk").string();
        std::vector<char*> argv{exe.data()};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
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
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bool StateWasRead() {
        for (const auto& e : emulator_.Log())
            if (e.valid && e.request.command == 'R' && e.request.area == 'D' &&
                e.request.address == 1)
                return true;
        return false;
    }

    // With the program started against the emulator: N cycles on each of
    // the two spindles, as a press would make them (the words of every
    // record are kept from the controller's rings), then the program closed
    // as a user closes it. `shot`, unless empty, names a screenshot artifact
    // of the main window with its status bar filled.
    void CollectAndClose(const std::string& shot) {
        model_ = std::make_unique<emu::PressModel>(emulator_);
        for (int s : kSpindles)
            model_->SetState(s, 0x4000);
        X11Windows x;
        ASSERT_TRUE(x.Open());
        unsigned long window = 0;
        ASSERT_TRUE(WaitFor([&] { return (window = x.Find(kCaption)) != 0; }, 20s))
            << "the main window did not appear";
        // Collection is on once the poll reads the spindles' state words.
        ASSERT_TRUE(WaitFor([&] { return StateWasRead(); }, 10s));

        // N cycles per spindle, as a press would make them; the words of every
        // record are taken from the controller's rings.
        for (int k = 0; k < kCycles; ++k) {
            for (int s : kSpindles) {
                const int rslot = model_->Pointers(s, emu::Ring::Results)[0];
                const int wslot = model_->Pointers(s, emu::Ring::Waves)[0];
                model_->Produce(s, k % 2 ? emu::Judge::Ng : emu::Judge::Ok);
                results_[s].push_back(
                    emulator_.GetWords(s, 'R', emu::kResultBase + 60u * rslot, 60));
                waves_[s].push_back(
                    emulator_.GetWords(s, 'R', emu::kWaveBase + 8176u * wslot, emu::kWaveWords));
            }
            std::this_thread::sleep_for(300ms);
        }
        // Every ring read to its end, and the last records filed.
        ASSERT_TRUE(WaitFor(
            [&] {
                for (int s : kSpindles)
                    for (emu::Ring r : {emu::Ring::Results, emu::Ring::Waves}) {
                        auto p = model_->Pointers(s, r);
                        if (p[0] != p[1])
                            return false;
                    }
                return true;
            },
            30s));
        std::this_thread::sleep_for(1500ms);

        if (!shot.empty()) {
            fs::create_directories(ND_ARTIFACT_DIR);
            const std::string path = std::string(ND_ARTIFACT_DIR) + "/" + shot;
            fs::remove(path);
            const std::string cmd = "import -window root '" + path + "' >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0);
            EXPECT_TRUE(fs::exists(path));
        }

        x.RequestClose(window);
        EXPECT_EQ(WaitExit(20s), 0) << "the program did not end normally";
    }

    // The day's files hold exactly what the emulator produced, and the
    // settings were written on the way out.
    void CheckDayFiles() {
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
        ASSERT_EQ(gndBytes.size(), 2u * kCycles * 120u);
        std::map<int, std::vector<std::string>> filed;
        for (size_t at = 0; at < gndBytes.size(); at += 120)
            filed[static_cast<uint8_t>(gndBytes[at + 1])].push_back(gndBytes.substr(at, 120));
        for (int s : kSpindles) {
            ASSERT_EQ(filed[s].size(), static_cast<size_t>(kCycles)) << "spindle " << s;
            for (int k = 0; k < kCycles; ++k)
                EXPECT_EQ(filed[s][k], DecodedBytes(results_[s][k], 60))
                    << "spindle " << s << " cycle " << k;
        }

        // The wave pair: one index entry per wave, pointing at the header and the
        // four channels in the data file.
        const std::string index = ReadFile(ggi[0]);
        const std::string data = ReadFile(fs::path(ggi[0]).replace_extension(".ggd"));
        ASSERT_EQ(index.size(), 2u * kCycles * 136u);
        std::map<int, int> seen;
        uint64_t expectedOffset = 0;
        for (size_t at = 0; at < index.size(); at += 136) {
            const int s = static_cast<uint8_t>(index[at + 1]);
            ASSERT_TRUE(s == kSpindles[0] || s == kSpindles[1]);
            const int k = seen[s]++;
            ASSERT_LT(k, kCycles);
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
    pid_t pid_ = 0;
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

TEST_F(EndToEnd, StartsFromABuildOfTheRunCommandsTargetsWithItsShippedFiles) {
    if (std::string(ND_NINJA).empty())
        GTEST_SKIP() << "reads the graph of a Ninja build";
    const std::vector<std::string> targets = RunCommandTargets();
    ASSERT_NE(std::find(targets.begin(), targets.end(), "nutdesk"), targets.end())
        << "scripts/run.sh names no targets";
    const std::set<std::string> files = RuntimeFilesOf(targets);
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
