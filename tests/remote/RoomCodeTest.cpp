/*
 * Checks that typed text parses to ten digits despite spaces and dashes, that generated codes
 * parse back to themselves, and that the subject root made from the four-digit nameplate is
 * repeatable without showing it.
 */
#include "remote/RoomCode.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RoomCode, ReadsWhatAPersonTypes)
{
    for (const char* typed : {"1234567890", "1234-567-890", " 1234 567 890 ", "12-34-56-78-90"})
        EXPECT_EQ(TRoomCode::Parse(typed)->Digits(), "1234567890") << typed;
    for (const char* typed : {"", "123456789", "12345678901", "1234S67890", "1234_567890", "１２３４５６７８９０"})
        EXPECT_FALSE(TRoomCode::Parse(typed)) << typed;
    const TRoomCode code = *TRoomCode::Parse("1234567890");
    EXPECT_EQ(code.Nameplate(), "1234");
    EXPECT_EQ(TRoomCode::Parse(code.Display()), code);
}

TEST(RoomCode, GeneratedCodesAreDigitsAndVary)
{
    std::set<std::string> seen;
    for (int k = 0; k < 50; ++k) {
        const TRoomCode code = TRoomCode::Generate();
        ASSERT_EQ(TRoomCode::Parse(code.Digits()), code);
        seen.insert(std::string(code.Digits()));
    }
    // Leaves room for a few chance repeats among the 50.
    EXPECT_GT(seen.size(), 45u);
}

TEST(RoomCode, SubjectRootHidesTheNameplate)
{
    const std::string root = RoomSubjectRoot("1234");
    EXPECT_EQ(root.size(), 3u + 32u);
    EXPECT_EQ(root.rfind("vl.", 0), 0u);
    EXPECT_EQ(root.find("1234"), std::string::npos);
    // The search starts at 3 to skip the prefix, whose characters are not hex digits.
    EXPECT_EQ(root.find_first_not_of("0123456789abcdef", 3), std::string::npos);
    EXPECT_EQ(RoomSubjectRoot("1234"), root);
    EXPECT_NE(RoomSubjectRoot("1235"), root);
}

} // namespace
