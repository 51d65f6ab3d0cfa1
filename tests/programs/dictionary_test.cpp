// The shipped step-code dictionary: the names and numbers the checker,
// the wizard's templates and the macros rely on, and files that agree with
// one another.
#include "core/access/OperandKind.h"
#include "platform/ProfileTable.h"
#include "platform/Strings.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Builds the path of a file in the source tree's data folder from the build-time ND_SOURCE_DIR, so
// every test here reads the files exactly as they are shipped.
std::string Shipped(const std::string& name) {
    return std::string(ND_SOURCE_DIR) + "/data/" + name;
}

// Each step code and operand name must map to its fixed number. The default of -1 matches no
// listed value, so a missing key fails the same way as a wrong number, and the streamed name says
// which entry failed.
TEST(ShippedDictionary, HoldsTheNamesAndNumbersTheCheckerKnows) {
    const TProfileTable code(Shipped("code.gin"));
    ASSERT_TRUE(code.Loaded());
    const std::vector<std::pair<const char*, int>> codes = {
        {"end", 1},       {"home", 2},      {"zero_cal", 3},  {"wait", 256},    {"clct", 304},
        {"judge", 305},   {"mov", 512},     {"prs_ld", 513},  {"prs_st", 514},  {"prs_rt", 515},
        {"keep_ld", 517}, {"prs_ex", 520},  {"lmt_st", 768},  {"jmp", 1024},    {"jmp_gt", 1025},
        {"jmp_ge", 1026}, {"jmp_lt", 1027}, {"jmp_le", 1028}, {"jmp_eq", 1029}, {"out", 1280},
        {"in_wt", 1281},  {"u_on", 1282},   {"u_off", 1283},  {"u_wait", 1284}, {"acc", 1536},
    };
    for (const auto& [name, value] : codes)
        EXPECT_EQ(code.ReadInteger("opcd", name, -1), value) << name;
    const std::vector<std::pair<const char*, int>> operands = {
        {"begin", 1},  {"end", 2},      {"load", 4112},   {"stroke", 4128},
        {"OUT", 4352}, {"OUT.W", 4353}, {"OUT.B0", 4354}, {"OUT.B1", 4355},
        {"IN", 57600}, {"IN.W", 57601}, {"IN.B0", 57602}, {"IN.B1", 57603},
    };
    for (const auto& [name, value] : operands)
        EXPECT_EQ(code.ReadInteger("oplnd", name, -1), value) << name;
    // PosTbl, LoadTbl and JT must each have entries 1 to 32 in the oplnd section, which is 96
    // keys. Only their presence through Value is checked, not their numbers.
    for (const char* table : {"PosTbl", "LoadTbl", "JT"})
        for (int i = 1; i <= 32; ++i)
            EXPECT_TRUE(code.Value("oplnd", table + std::to_string(i))) << table << i;
}

// For each rule in code_opld1 and code_opld2, the first comma-separated item is an operand-kind
// number. That kind must be known, and its section in input.gin must give a range, a title and a
// unit.
TEST(ShippedDictionary, EveryKindRuleHasAKeypadRange) {
    const TProfileTable code(Shipped("code.gin"));
    const TProfileTable input(Shipped("input.gin"));
    for (const char* rules : {"code_opld1", "code_opld2"}) {
        const ProfileSection* s = code.FindSection(rules);
        ASSERT_NE(s, nullptr) << rules;
        for (const auto& rule : s->entries) {
            const auto items = SplitCommaText(rule.value);
            // At least two items are required before items[0] is read. If std::stoi meets a
            // non-numeric item it throws, and gtest reports that as a failure of this test.
            ASSERT_GE(items.size(), 2u) << rule.key;
            const OperandKindInfo* kind =
                FindOperandKindInfo(static_cast<std::uint8_t>(std::stoi(items[0])));
            ASSERT_NE(kind, nullptr) << rule.key;
            // Both reads default to 0, so a section lacking min and max fails, because 0 is not
            // less than 0.
            EXPECT_LT(input.ReadFloat(kind->section, "min", 0),
                      input.ReadFloat(kind->section, "max", 0))
                << kind->section;
            EXPECT_FALSE(input.ReadString(kind->section, "title", "").empty()) << kind->section;
            EXPECT_FALSE(input.ReadString(kind->section, "unit", "").empty()) << kind->section;
        }
    }
    EXPECT_EQ(input.ReadInteger("PIO", "dp", 0), 100);
}

// Every opcd.gin entry must name a code in code.gin's opcd section, have a caption and appear in
// only one group. The count check at the end then means every code is somewhere on the menu.
TEST(ShippedDictionary, OperandSectionsNameCodesAndGroupsResolve) {
    const TProfileTable code(Shipped("code.gin"));
    const TProfileTable menu(Shipped("opcd.gin"));
    std::set<std::string> menuCodes;
    for (const auto& group : menu.Sections())
        for (const auto& e : group.entries) {
            EXPECT_TRUE(code.Value("opcd", e.key)) << "menu item " << e.key;
            EXPECT_FALSE(e.value.empty()) << e.key;
            EXPECT_TRUE(menuCodes.insert(e.key).second) << e.key << " twice";
        }
    EXPECT_EQ(menuCodes.size(), code.FindSection("opcd")->entries.size());

    // In oplnd1.gin and oplnd2.gin, a key starting with '*' links to the group section named by
    // its value, and a key starting with '#' is passed over. Any other key must be an operand in
    // code.gin's oplnd section.
    for (const char* file : {"oplnd1.gin", "oplnd2.gin"}) {
        SCOPED_TRACE(file);
        const TProfileTable operands(Shipped(file));
        ASSERT_TRUE(operands.Loaded());
        std::set<std::string> groups;
        for (const auto& s : operands.Sections())
            for (const auto& e : s.entries) {
                if (e.key[0] == '*') {
                    EXPECT_TRUE(operands.SectionExists(e.value)) << e.key;
                    groups.insert(e.value);
                } else if (e.key[0] != '#') {
                    EXPECT_TRUE(code.Value("oplnd", e.key)) << s.name << ": " << e.key;
                }
            }
        // Every section must be either a step code or a group that some '*' entry names, so each
        // one can be reached from a code.
        for (const auto& s : operands.Sections())
            EXPECT_TRUE(code.Value("opcd", s.name) || groups.count(s.name)) << s.name;
    }
}

// The keys are title, WarningTitle, 0, 999, 1 to 35 except 17, 18 and 23 (32 numbers), and 100 to
// 102 and 200 to 202. That is 42 keys, and each needs non-empty text.
TEST(ShippedDictionary, EveryCheckerCodeHasItsMessage) {
    const TProfileTable messages(Shipped("ProgramErrorMessage.gin"));
    std::vector<std::string> keys = {"title", "WarningTitle", "0", "999"};
    for (int code = 1; code <= 35; ++code)
        if (code != 17 && code != 18 && code != 23)
            keys.push_back(std::to_string(code));
    for (int code : {100, 101, 102, 200, 201, 202})
        keys.push_back(std::to_string(code));
    for (const auto& key : keys)
        EXPECT_FALSE(messages.ReadString("Message", key, "").empty()) << key;
}

} // namespace
