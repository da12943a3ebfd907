// Metadata items as text, and maker notes of the five makes read from hand-built IFDs in both
// byte orders, with a seeded run of damaged notes that must never read outside their bytes.

#include "datamanager/metadata/ExifMetadata.h"
#include "datamanager/metadata/MetadataTables.h"
#include "datamanager/metadata/tests/MakerNoteFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using DataManager::MetadataString;
using DataManager::ToText;
using namespace dmtest;

std::string S(UINT id)
{
    return MetadataString(id);
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> bytes)
{
    std::vector<std::uint8_t> out;
    for (int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

MetadataItem Item(std::uint32_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> bytes)
{
    return MetadataItem(tag, type, count, std::move(bytes));
}

// ---- Items as text

TEST(ExifItemText, ItemsShowTheirExifMeanings)
{
    const std::string unicode = "UNICODE";
    struct Case {
        const char* name;
        MetadataItem item;
        bool answer;
        std::string text;
    } cases[] = {
        {"version 0220", Item(36864, MetadataItem::kUndefined, 4, Bytes({'0', '2', '2', '0'})), true, "2.2"},
        {"version 0100", Item(40960, MetadataItem::kUndefined, 4, Bytes({'0', '1', '0', '0'})), true, "1.0"},
        {"components YCbCr", Item(37121, MetadataItem::kUndefined, 4, Bytes({1, 2, 3, 0})), true, "YCbCr"},
        {"components RGB", Item(37121, MetadataItem::kUndefined, 4, Bytes({4, 5, 6, 0})), true, "RGB"},
        {"components unknown", Item(37121, MetadataItem::kUndefined, 4, Bytes({7, 5, 6, 0})), true, "(07,05,06,00)"},
        {"flash 0x19", Item(37385, MetadataItem::kShort, 1, Bytes({0x19, 0})), true, S(35214) + " " + S(35220)},
        {"flash 0x4F", Item(37385, MetadataItem::kShort, 1, Bytes({0x4F, 0})), true,
         S(35214) + ", " + S(35216) + " " + S(35219) + S(35221)},
        {"comment under 8 bytes", Item(37510, MetadataItem::kUndefined, 7, Bytes({'A', 'S', 'C', 'I', 'I', 0, 0})), false,
         ""},
        {"comment ASCII", Item(37510, MetadataItem::kUndefined, 10, Bytes({'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i'})),
         true, "hi"},
        {"comment JIS", Item(37510, MetadataItem::kUndefined, 10, Bytes({'J', 'I', 'S', 0, 0, 0, 0, 0, 0x93, 0xFA})), true,
         "\xE6\x97\xA5"},
        {"comment UNICODE with mark", Item(37510, MetadataItem::kUndefined, 14,
                                           Bytes({'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 0xFE, 0xFF, 0, 'O', 0, 'k'})),
         true, "Ok"},
        {"comment of unknown code", Item(37510, MetadataItem::kUndefined, 9, Bytes({'X', 0, 0, 0, 0, 0, 0, 0, 'a'})), true, ""},
        {"exposure 1/60", Item(33434, MetadataItem::kRational, 1, Bytes({1, 0, 0, 0, 60, 0, 0, 0})), true, "1/60 s"},
        {"exposure 10/1", Item(33434, MetadataItem::kRational, 1, Bytes({10, 0, 0, 0, 1, 0, 0, 0})), true, "10 s"},
        {"f-number", Item(33437, MetadataItem::kRational, 1, Bytes({28, 0, 0, 0, 10, 0, 0, 0})), true, "f/2.8"},
        {"LONG list", Item(1, MetadataItem::kLong, 3, Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})), true, "(1,2,3)"},
        {"zero denominator", Item(1, MetadataItem::kRational, 1, Bytes({1, 0, 0, 0, 0, 0, 0, 0})), true, S(35407)},
        {"signed ratio", Item(1, MetadataItem::kSRational, 1, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0})), true, "-1/3"},
        {"aperture APEX 4", Item(37378, MetadataItem::kRational, 1, Bytes({4, 0, 0, 0, 1, 0, 0, 0})), true, "f/4"},
        {"shutter APEX 6", Item(37377, MetadataItem::kSRational, 1, Bytes({6, 0, 0, 0, 1, 0, 0, 0})), true, "1/64 s"},
        {"orientation 6", Item(274, MetadataItem::kShort, 1, Bytes({6, 0})), true, S(35209)},
        {"orientation 9", Item(274, MetadataItem::kShort, 1, Bytes({9, 0})), true, "9"},
        {"light source 21", Item(37384, MetadataItem::kShort, 1, Bytes({21, 0})), true, S(35234)},
        {"subject area", Item(37396, MetadataItem::kShort, 3, Bytes({10, 0, 20, 0, 0xFF, 0xFF})), true,
         S(35242) + " x= 10, y= 20, d= -1"},
        {"width", Item(40962, MetadataItem::kLong, 1, Bytes({0x80, 2, 0, 0})), true, "640 pixels"},
        {"GPS time", Item(45063, MetadataItem::kRational, 3, Bytes({9, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0,
                                                                     30, 0, 0, 0, 1, 0, 0, 0})),
         true, " 9: 5:30"},
        {"GPS reference", MetadataItem(45065, "A"), true, S(35246)},
        {"text", MetadataItem(271, "Canon"), true, "Canon"},
        {"list past the bytes held", Item(1, MetadataItem::kShort, 0x7FFFFFFF, Bytes({1, 0, 2, 0})), true, "(1,2)"},
        {"type 0", Item(1, 0, 1, Bytes({1})), false, ""},
    };
    for (const Case& c : cases) {
        char text[256];
        EXPECT_EQ(ToText(c.item, text, sizeof text), c.answer) << c.name;
        if (c.answer) {
            EXPECT_EQ(std::string(text), c.text) << c.name;
        }
    }
}

TEST(ExifItemText, UnicodeCommentsWithoutMarkAreLittleEndian)
{
    MetadataItem comment(MetadataItem::kUserCommentTag, MetadataItem::kUndefined, 0, {});
    ASSERT_TRUE(comment.SetFromText("日本 photo"));
    EXPECT_EQ(ToText(comment), "日本 photo");
}

TEST(ExifItemText, PiecesThatDoNotFitEndTheText)
{
    const MetadataItem list = Item(1, MetadataItem::kLong, 3, Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    char text[6];
    EXPECT_FALSE(ToText(list, text, sizeof text)) << "after \"(1,2,\" a \"3\" leaves no room for the zero";
    EXPECT_STREQ(text, "(1,2,");
    char room[8];
    EXPECT_TRUE(ToText(list, room, sizeof room));
    EXPECT_STREQ(room, "(1,2,3)");
    char cut[5];
    EXPECT_TRUE(ToText(MetadataItem(270, "日本語"), cut, sizeof cut)) << "texts are cut on a character";
    EXPECT_STREQ(cut, "日");
}

TEST(ExifItemText, LookupKeysOfEnumeratedTags)
{
    char key[40];
    ASSERT_TRUE(DataManager::GetLookupKey(Item(274, MetadataItem::kShort, 1, Bytes({6, 0})), key, sizeof key));
    EXPECT_STREQ(key, "6");
    ASSERT_TRUE(DataManager::GetLookupKey(Item(274, MetadataItem::kLong, 1, Bytes({6, 0, 0, 0})), key, sizeof key));
    EXPECT_STREQ(key, "") << "not a SHORT";
    ASSERT_TRUE(DataManager::GetLookupKey(Item(41728, MetadataItem::kUndefined, 1, Bytes({3})), key, sizeof key));
    EXPECT_STREQ(key, "3");
    ASSERT_TRUE(DataManager::GetLookupKey(MetadataItem(45057, "N"), key, sizeof key));
    EXPECT_STREQ(key, "N");
    ASSERT_TRUE(DataManager::GetLookupKey(Item(45061, MetadataItem::kByte, 1, Bytes({1})), key, sizeof key));
    EXPECT_STREQ(key, "1");
    EXPECT_FALSE(DataManager::GetLookupKey(MetadataItem(271, "Canon"), key, sizeof key));
}

// ---- Maker notes

struct Decoded {
    bool answer = false;
    int group = -1;
    std::vector<std::pair<std::string, std::string>> pairs;
};

Decoded Decode(const MakerNoteFixture& fixture)
{
    MakerNotePicture picture(fixture);
    Decoded decoded;
    std::vector<std::string> names, values;
    decoded.answer = DataManager::DecodeMakerNote(&picture.metadata, picture.embedded.get(), &names, &values, nullptr,
                                                  &decoded.group);
    EXPECT_EQ(names.size(), values.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        decoded.pairs.emplace_back(names[i], values[i]);
    return decoded;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(MakerNotes, EachMakeGivesItsNamedValues)
{
    struct Case {
        const char* name;
        MakerNoteFixture fixture;
        int group;
        Pairs pairs;
    } cases[] = {
        {"Olympus", OlympusNote(), 15,
         {{S(35471), S(35485)}, {S(35415), S(35400)}, {S(35420), S(35434)}, {S(35373), "2"}, {S(35470), "SX12"}}},
        {"Nikon type 1", Nikon1Note(), 16,
         {{S(35453), S(35488)}, {S(35363), S(35362)}, {S(35358), S(35411)}, {S(35490), S(35406)}, {S(35372), "1.5"},
          {S(35384), S(35493)}}},
        {"Nikon type 2", Nikon2Note(), 16, {{S(35410), "ISO200"}, {S(35453), "FINE "}, {S(35338), S(35418)}}},
        {"Casio", CasioNote(), 14, {{S(35454), S(35444)}, {S(35490), S(35483)}, {S(35358), S(35311)}}},
        {"Fujifilm", FujifilmNote(12), 17, {{S(35453), "NORMAL "}, {S(35461), S(35434)}, {S(35447), S(35342)}}},
        {"Fujifilm, position past 65536", FujifilmNote(0x30000), 17, {{S(35461), S(35434)}}},
        {"Canon little-endian", CanonNote(true), 13, CanonPairs()},
        {"Canon big-endian", CanonNote(false), 13, CanonPairs()},
    };
    for (const Case& c : cases) {
        const Decoded decoded = Decode(c.fixture);
        EXPECT_TRUE(decoded.answer) << c.name;
        EXPECT_EQ(decoded.group, c.group) << c.name;
        EXPECT_EQ(decoded.pairs, c.pairs) << c.name;
    }
}

TEST(MakerNotes, NotesThatCannotBeReadGiveNothing)
{
    MakerNoteFixture olympus = OlympusNote();
    olympus.note[5] = 'X';
    EXPECT_FALSE(Decode(olympus).answer) << "an OLYMPUS make without \"OLYMP\\0\"";
    MakerNoteFixture other = OlympusNote();
    other.make = "Pentax";
    EXPECT_FALSE(Decode(other).answer);
    MakerNoteFixture fujifilm = FujifilmNote(70000);
    const Decoded far = Decode(fujifilm);
    EXPECT_FALSE(far.answer) << "read from 0, where \"FU\" is no entry count";
    EXPECT_TRUE(far.pairs.empty());
    MakerNoteFixture noOffset = CanonNote(true);
    noOffset.withOffsetBlock = false;
    EXPECT_FALSE(Decode(noOffset).answer);
    MakerNoteFixture empty = CanonNote(true);
    empty.note.clear();
    EXPECT_FALSE(Decode(empty).answer);
}

TEST(MakerNotes, CanonArraysAndNumbersAreReadOnlyAsFarAsTheyGo)
{
    // Camera settings whose length says 2 bytes, an image number and a serial number too short
    // for their 32 bits: nothing of them is shown, and the owner name still is.
    NoteWriter writer(true, kNoteOffset);
    writer.Add(1, MetadataItem::kShort, {2, 1});
    writer.Add(4, MetadataItem::kShort, {0xFFFF, 0, 0, 0, 0, 0, 0, 3});
    writer.Add(8, MetadataItem::kShort, {1234});
    writer.Add(9, MetadataItem::kText, Chars("Owner"));
    writer.Add(12, MetadataItem::kByte, {1, 2});
    const Decoded decoded = Decode({"Canon", writer.Build({})});
    EXPECT_EQ(decoded.pairs, (Pairs{{S(35490), S(35483)}, {S(35442), "Owner"}}))
        << "the shot information's length is clamped to its 8 elements";
}

TEST(MakerNotes, IfdsAreCheckedAgainstTheNote)
{
    Metadata items;
    NoteWriter hundred(true, kNoteOffset);
    for (int i = 0; i < 100; ++i)
        hundred.Add(static_cast<std::uint16_t>(i), MetadataItem::kShort, {1});
    std::vector<std::uint8_t> note = hundred.Build({});
    EXPECT_TRUE(DataManager::ReadMakerNoteIfd(note.data(), kNoteOffset, 0, static_cast<std::uint32_t>(note.size()),
                                              &items, true, true));
    EXPECT_EQ(items.GetCount(), 100);
    NoteWriter many(true, kNoteOffset);
    for (int i = 0; i < 101; ++i)
        many.Add(static_cast<std::uint16_t>(i), MetadataItem::kShort, {1});
    note = many.Build({});
    EXPECT_FALSE(DataManager::ReadMakerNoteIfd(note.data(), kNoteOffset, 0, static_cast<std::uint32_t>(note.size()),
                                               &items, true, true))
        << "101 entries";

    // A count whose size wraps in 32 bits (0x20000001 x 8 = 8) runs past the note.
    NoteWriter wrap(true, kNoteOffset);
    wrap.Add(1, MetadataItem::kShort, {7});
    wrap.Add(2, MetadataItem::kRational, {1, 2});
    note = wrap.Build({});
    const std::size_t countField = 2 + 12 + 4;
    note[countField] = 0x01;
    note[countField + 3] = 0x20;
    Metadata stopped;
    EXPECT_FALSE(DataManager::ReadMakerNoteIfd(note.data(), kNoteOffset, 0, static_cast<std::uint32_t>(note.size()),
                                               &stopped, true, true));
    Metadata kept;
    EXPECT_TRUE(DataManager::ReadMakerNoteIfd(note.data(), kNoteOffset, 0, static_cast<std::uint32_t>(note.size()),
                                              &kept, true, false))
        << "without the stop flag the reading ends with what it has";
    EXPECT_EQ(kept.GetCount(), 1);
    EXPECT_FALSE(DataManager::ReadMakerNoteIfd(note.data(), kNoteOffset, 0, 13, &kept, true, false))
        << "too short for its entry table";
    EXPECT_FALSE(DataManager::ReadMakerNoteIfd(note.data(), kNoteOffset, 0xFFFFFFFF, 64, &kept, true, false));
}

// Every fixture with bytes flipped, and every entry's count and value field set to the
// values that break 32-bit arithmetic. The sanitizers watch the reads.
TEST(MakerNotes, DamagedNotesNeverReadOutsideTheirBytes)
{
    std::mt19937 random(20260115);
    constexpr std::uint32_t kFieldValues[] = {0, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
    for (const MakerNoteFixture& fixture : AllMakerNoteFixtures()) {
        Decode(fixture);
        const std::size_t ifd = fixture.ifdPosition;
        for (std::size_t entry = ifd + 2; entry + 12 <= fixture.note.size() && entry < ifd + 2 + 12 * 20; entry += 12) {
            for (std::size_t field : {entry + 4, entry + 8}) {
                for (std::uint32_t value : kFieldValues) {
                    MakerNoteFixture damaged = fixture;
                    for (int i = 0; i < 4; ++i)
                        damaged.note[field + i] = static_cast<std::uint8_t>(value >> (8 * i));
                    Decode(damaged);
                }
            }
        }
        for (int round = 0; round < 300; ++round) {
            MakerNoteFixture damaged = fixture;
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < flips && !damaged.note.empty(); ++i)
                damaged.note[random() % damaged.note.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            if (round % 10 == 0)
                damaged.note.resize(random() % (damaged.note.size() + 1));
            Decode(damaged);
        }
    }
}

} // namespace
