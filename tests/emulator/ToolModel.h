// Device model of the controller's command register, tool and motor:
//   C000324 the command register: a written code clears to 0 after a delay
//   (default 100 ms), or stays ("stuck"), or turns into another code; every
//   code written is logged per spindle;
//   R000680 the tool presence word, R000200 the tool block (140 words, the
//   type name at R000218 with the first character of each word in its high
//   byte), R000660 the motor block (20 words); C001400 tool change requests
//   are logged;
//   C000310 a motor command (15 words: speed rpm 16.16, target count, ...,
//   mode in word 13) is obeyed only while the manual operation word C000298
//   is 1, and is logged as refused otherwise. Mode 3 moves the encoder count
//   toward the target at the speed; mode 4 runs at the signed speed until a
//   mode-4 command with speed 0 or a mode-0 command; mode 0 stops any motion.
//   Leaving manual operation does not stop the motor. C000326 the motor
//   monitor shows the speed (16.16, signed), the count, word 0 = 11 when
//   still and 1 while moving, word 3 non-zero while moving; C000755 bit 7
//   (the origin sensor) is set while the count lies within a band around 0.
// Everything else (A/D words, C000372, C000722, ...) is plain memory the test
// sets. The model's state lives on the emulator thread.
#pragma once

#include "tests/emulator/Emulator.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

class ToolModel {
public:
    explicit ToolModel(Emulator& e);
    ~ToolModel();
    ToolModel(const ToolModel&) = delete;
    ToolModel& operator=(const ToolModel&) = delete;

    // --- command register ---
    enum class Command { Clears, Stuck, TurnsInto };
    void SetCommandBehaviour(Command behaviour, int16_t other = 0,
                             std::chrono::milliseconds delay = std::chrono::milliseconds(100));
    // The codes written to C000324 of the spindle, in order.
    std::vector<int> Commands(int spindle);
    // The tool numbers whose change was requested at C001400.
    std::vector<int> ToolChangeRequests(int spindle);

    // --- tool ---
    // A 50 kN press tool: Full_scale 50.00, Gear_rate 5.000, Lead 5.00 mm,
    // stroke 150.00 mm, 2048 x 4 encoder pulses, name `name`.
    static std::vector<int16_t> ToolWords(const std::string& name = "SP-50KN-A");
    static std::vector<int16_t> MotorWords();
    void StoreTool(int spindle, const std::string& name = "SP-50KN-A");

    // --- motor ---
    void SetEncoderCount(int spindle, int32_t count);
    int32_t EncoderCount(int spindle);
    void SetOriginBand(int32_t halfWidth); // default 100 pulses
    // The motor is moving (a positioning on its way, or a speed run).
    bool Moving(int spindle);
    // A motor command the spindle received, in order.
    struct MotorCommand {
        int mode = 0;
        double rpm = 0; // signed
        int32_t target = 0;
        bool obeyed = false; // false: the spindle was not in manual operation
        std::chrono::steady_clock::time_point when{};
    };
    std::vector<MotorCommand> MotorCommands(int spindle);

private:
    struct Motion {
        int32_t from = 0;
        int32_t target = 0;
        double pulsesPerSecond = 0; // signed for a speed run
        bool run = false;           // mode 4: no target, runs until stopped
        std::chrono::steady_clock::time_point start{};
    };
    struct Pending {
        bool active = false;
        std::chrono::steady_clock::time_point due{};
    };
    int32_t CountNow(const Memory& m, int spindle, bool* moving) const;
    void ShowMotor(Memory& m, int spindle);

    Emulator& e_;
    std::vector<int> hooks_;
    Command behaviour_ = Command::Clears;
    int16_t other_ = 0;
    std::chrono::milliseconds delay_{100};
    std::vector<Pending> pending_;
    std::vector<std::vector<int>> commands_;
    std::vector<std::vector<int>> toolChanges_;
    std::vector<Motion> motion_;
    std::vector<std::vector<MotorCommand>> motorCommands_;
    int32_t band_ = 100;
};

} // namespace emu
