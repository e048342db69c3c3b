/*
 * Creates packages from modded and unmodded map files and checks the bytes, the alerts and what is
 * left on disk. The map choices and options are static fields of Patch, shared between creations,
 * so a test that loops over failing or limited cases resets them on each round. CreatePatchTest
 * supplies the inputs and the destination; its tests set the fields, run a creation, then compare
 * the package and the texts gathered in dialogs. Other tests call one step directly: the name
 * probe, the layout arithmetic or the copy of a whole map. The last test runs a creation and an
 * install inside each other to check their locks.
 */
#include <array>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/MapHeader.h"
#include "engine/PackageHeader.h"
#include "engine/ReplaceSection.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryStream.h"
#include "platform/files/PosixIo.h"
#include "tests/engine/PatchFixture.h"
#include "tests/support/Alerts.h"
#include "tests/support/Fork.h"

namespace patch_testing {
namespace {

using Kind = platform::ScriptedDialogService::Kind;

class CreatePatchTest : public PatchTest {
public:
    // Both files have fixed names, so a second call in one test replaces the pair chosen before. A
    // test that wants another input in either place assigns the field after this call, or the
    // assignment is lost.
    void choose_maps(const std::string& modded, const std::string& unmodded) {
        Patch::map_target_f = file("mod.map", modded);
        Patch::map_orig_f = file("orig.map", unmodded);
    }
    // Returns what the destination holds afterwards, whether or not the creation went ahead: after
    // a refused creation that is the older package, which AFailedReadIsReportedOnce relies on.
    std::string create() {
        Patch::create_patch(package);
        return readFile(package);
    }
    // The names in the work folder.
    std::set<std::string> work_files() const {
        // A set makes two listings comparable, since directory_iterator gives entries in no fixed
        // order. Only names are compared; a changed content has to be checked separately.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work.Path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // Only a path at first: no file is there until a creation succeeds or a test writes an older
    // package.
    FolderItem package = work.Child("out.qv");
    // A 128-byte map with the internal name "bloodgulch"; tests change single words of it to get a
    // known number of records.
    std::string orig = map_bytes("bloodgulch", 128);
};

// The ten numbers after the name field, in order: patch type; offset and size of the main,
// bitmaps, sounds and ui sections; offset of the description. A section that was not asked for has
// offset -1 and size 0.
struct LayoutCase {
    const char* name;
    // Takes the fixture as an argument because the cases are built when the tests are registered,
    // before a fixture with its folders exists.
    std::function<void(CreatePatchTest&)> choose;
    std::vector<std::int32_t> fields;
};

class LayoutTest : public CreatePatchTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, HeaderFieldsPlaceEverySection) {
    // Fills the static fields of Patch, so it must run before create() reads them.
    GetParam().choose(*this);
    Patch::description = true;
    Patch::description_text = "abc";
    std::string bytes = create();

    // Stops the test here on a short package, as the substr calls below throw when their start
    // lies past the end.
    ASSERT_GE(bytes.size(), 80u);
    EXPECT_EQ(bytes.substr(0, 4), "head");
    // The name comes from the unmodded map: in the Replace case the modded map calls itself
    // "other" and this still holds.
    EXPECT_EQ(bytes.substr(4, 32), std::string("bloodgulch") + std::string(22, '\0'));
    EXPECT_EQ(header_fields(bytes), GetParam().fields);
    EXPECT_EQ(bytes.substr(76, 4), "foot");
    // The length 4 takes in the literal's closing 0 byte. As substr runs to the end of the file,
    // this also shows that nothing follows the description.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(GetParam().fields[9])), std::string("abc", 4));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Patch Created Succesfully"});
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(LayoutCase{"TwoRecords",
                                 [](CreatePatchTest& t) {
                                     // Two changed words give two 12-byte records: the main
                                     // section is 24 bytes and the description starts at 80 + 24 =
                                     // 104.
                                     t.choose_maps(with_word(with_word(t.orig, 64, 1), 100, 2),
                                                   t.orig);
                                 },
                                 {0, 80, 24, -1, 0, -1, 0, -1, 0, 104}},
                      LayoutCase{
                          "TwoRecordsAndSounds",
                          [](CreatePatchTest& t) {
                              // The sounds files differ in one word, so their section holds one
                              // record. It starts where the main section ends, at 104, and the
                              // description follows at 104 + 12 = 116.
                              t.choose_maps(with_word(with_word(t.orig, 64, 1), 100, 2), t.orig);
                              Patch::sounds = true;
                              Patch::sounds_target_f = t.file("sounds-mod.map", words({1, 2, 3}));
                              Patch::sounds_orig_f = t.file("sounds.map", words({1, 9, 3}));
                          },
                          {0, 80, 24, -1, 0, 104, 12, -1, 0, 116}},
                      LayoutCase{"IdenticalMaps",
                                 [](CreatePatchTest& t) { t.choose_maps(t.orig, t.orig); },
                                 {0, 80, 0, -1, 0, -1, 0, -1, 0, 80}},
                      LayoutCase{"Replace",
                                 [](CreatePatchTest& t) {
                                     // Type 1 stores the modded map whole instead of records, so
                                     // its length need not match the unmodded one: 80 + 1000 =
                                     // 1080.
                                     t.choose_maps(map_bytes("other", 1000), t.orig);
                                     Patch::replace_enum = 1;
                                 },
                                 {1, 80, 1000, -1, 0, -1, 0, -1, 0, 1080}},
                      LayoutCase{"UnknownPatchType",
                                 [](CreatePatchTest& t) {
                                     // A type that is neither 0 nor 1 is written to the header as
                                     // it is, with an empty main section, and the creation still
                                     // reports success.
                                     t.choose_maps(map_bytes("other", 1000), t.orig);
                                     Patch::replace_enum = 2;
                                 },
                                 {2, 80, 0, -1, 0, -1, 0, -1, 0, 80}},
                      LayoutCase{"BitmapsAndUiWithoutSounds",
                                 [](CreatePatchTest& t) {
                                     // The identical maps leave the main section empty, so bitmaps
                                     // starts at 80 too. Its one record ends at 92, where ui
                                     // begins because sounds is absent, and two ui records end at
                                     // 116.
                                     t.choose_maps(t.orig, t.orig);
                                     Patch::bitmaps = Patch::ui = true;
                                     Patch::bitmap_target_f = t.file("b-mod.map", words({5}));
                                     Patch::bitmap_orig_f = t.file("b.map", words({6}));
                                     Patch::ui_target_f = t.file("u-mod.map", words({1, 2}));
                                     Patch::ui_orig_f = t.file("u.map", words({3, 4}));
                                 },
                                 {0, 80, 0, 80, 12, -1, 0, 92, 24, 116}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreatePatchTest, SectionsHoldTheRecordsAndTheModdedMap) {
    choose_maps(with_word(with_word(orig, 64, 1), 100, 2), orig);
    Patch::sounds = true;
    Patch::sounds_target_f = file("sounds-mod.map", words({1, 2, 3}));
    Patch::sounds_orig_f = file("sounds.map", words({1, 9, 3}));
    std::string bytes = create();
    // A record is the byte offset, the modded word and the unmodded word. The second sounds word
    // differs, hence {4, 2, 9}; it follows the 24 bytes of main records directly.
    EXPECT_EQ(bytes.substr(80, 36),
              records({{64, 1, word_at(orig, 64)}, {100, 2, word_at(orig, 100)}, {4, 2, 9}}));

    // 1001 is not a multiple of 4, so the section is padded with three 0 bytes to 1004. The
    // distinct last byte would show a lost tail.
    std::string modded = map_bytes("x", 1001);
    modded.back() = 'z';
    choose_maps(modded, orig);
    // The sounds fields are still set from the first half, so a sounds section follows the map;
    // the length given to substr below keeps it out of the comparison.
    Patch::replace_enum = 1;
    bytes = create();
    EXPECT_EQ(header_fields(bytes)[2], 1004);
    EXPECT_EQ(bytes.substr(80, 1004), modded + std::string(3, '\0'));
}

TEST_F(CreatePatchTest, DescriptionRules) {
    struct Case {
        bool flag;
        std::string text;
        std::string written;
    };
    // Without the flag the text is ignored in favour of a fixed sentence, while an empty text with
    // the flag stays empty. A 0 byte inside the text is dropped, not cut at: "a\0b" becomes "ab",
    // since a 0 marks the end of a description.
    for (const Case& c :
         {Case{false, "ignored", "No description available for this map"}, Case{true, "", ""},
          Case{true, "h\xC3\xA9llo", "h\xC3\xA9llo"}, Case{true, std::string("a\0b", 3), "ab"}}) {
        choose_maps(orig, orig);
        Patch::description = c.flag;
        Patch::description_text = c.text;
        // Identical maps give an empty main section, so the description starts right after the
        // 80-byte header.
        EXPECT_EQ(create().substr(80), c.written + '\0') << c.text;
    }
}

TEST_F(CreatePatchTest, NameProbes) {
    // Runs the probe on bytes in memory, without a file. The result is the whole 32-byte field
    // with its padding, or nothing when no usable name is found.
    auto field = [](std::string map) -> std::optional<std::string> {
        platform::MemoryBlock block;
        block.SetStringValue(0, map);
        platform::BinaryStream stream(block);
        stream.LittleEndian = true;
        return ReadInternalNameField(stream);
    };
    // The name must have at most 32 bytes: the subtraction is unsigned and would wrap round for a
    // longer one.
    auto padded = [](const std::string& name) {
        return name + std::string(32 - name.size(), '\0');
    };
    // The second place for a header has its mark at 704 and its name at 1420. The filler is not 0,
    // so a name read from a wrong place would come back as visible bytes, not as an empty one.
    std::string second_header(1500, '\x01');
    second_header.replace(704, 4, "dehE");
    second_header.replace(1420, 30, std::string(30, 'n'));

    EXPECT_EQ(field(map_bytes("first", 64)), padded("first"));
    EXPECT_EQ(field(second_header), padded(std::string(30, 'n')));
    std::string both = second_header;
    both.replace(0, 4, "daeh");
    // The name is read at 32 here, where the filler has no 0 to end it, so the result also shows
    // the limit of 30 bytes.
    EXPECT_EQ(field(both), padded(std::string(30, '\x01'))) << "daeh at 0 is never probed at 704";
    // A file may end inside the name: 40 bytes leave the 8 from offset 32 on, and below, 1425
    // bytes leave 5 from offset 1420 on.
    EXPECT_EQ(field(map_bytes("abcdefgh", 64).substr(0, 40)), padded("abcdefgh"));
    EXPECT_EQ(field(second_header.substr(0, 1425)), padded("nnnnn"));
    EXPECT_EQ(field(std::string(1500, '\0')), std::nullopt);
    // The mark is matched by case.
    EXPECT_EQ(field("DAEH" + std::string(100, 'a')), std::nullopt);
    EXPECT_EQ(field(""), std::nullopt);

    // A name no install could use as a map file name counts as no name at all.
    EXPECT_EQ(field(map_bytes("", 64)), std::nullopt);
    EXPECT_EQ(field(map_bytes("abc", 64).substr(0, 32)), std::nullopt) << "ends before the name";
    // The last name is unusable however its 0 bytes are treated: cut at the first one it is empty,
    // and with them dropped it is "..".
    for (const std::string& name :
         std::vector<std::string>{".", "..", "a/b", std::string("\0.\0.", 4)}) {
        EXPECT_EQ(field(map_bytes(name, 64)), std::nullopt) << name;
    }
    EXPECT_EQ(field(map_bytes("a.b", 64)), padded("a.b"));
    EXPECT_EQ(field(map_bytes("a\\b", 64)), padded("a\\b"));
}

// Only '/' separates the parts of a path here: a backslash is one more character of a name.
TEST_F(CreatePatchTest, AMapNameWithABackslashCreatesAndInstalls) {
    // The literal holds one backslash, so the name has 6 bytes and the field 26 bytes of padding.
    const std::string unmodded = map_bytes("my\\map", 128);
    choose_maps(with_word(unmodded, 64, 7), unmodded);
    EXPECT_EQ(create().substr(4, 32), "my\\map" + std::string(26, '\0'));
    // The install looks in the maps folder for the package's internal name plus ".map", so this
    // file must be there before apply runs.
    const FolderItem target = map("my\\map.map", unmodded);

    EXPECT_TRUE(Patch::apply(package, maps));

    EXPECT_EQ(readFile(target), with_word(unmodded, 64, 7));
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"Patch Created Succesfully",
                                                         "Patch installed successfully"}));
}

TEST_F(CreatePatchTest, ErrorAlertForm) {
    Patch::errorbox("");
    auto shown = dialogs.shown();
    // An assertion that stops the test, since the next lines index the first dialog.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Alert);
    const platform::MessageDialog& alert = shown[0].alert;
    EXPECT_EQ(alert.Icon, 1);
    EXPECT_EQ(alert.Message, "Error");
    EXPECT_EQ(alert.Explanation, "");
    EXPECT_EQ(alert.ActionButton.Caption, "Ok");
    EXPECT_TRUE(alert.ActionButton.Visible);
    EXPECT_FALSE(alert.CancelButton.Visible);
    EXPECT_FALSE(alert.AlternateButton.Visible);
}

TEST_F(CreatePatchTest, MissingMapsCreateNothing) {
    // Only the unmodded map is chosen; one of the pair is not enough to start.
    Patch::map_orig_f = file("orig.map", orig);
    Patch::create_patch(package);
    EXPECT_FALSE(package.Exists());
    EXPECT_EQ(
        dialogs.texts(),
        std::vector<std::string>{
            "You need to have a modded map and an original version of that map to create a patch"});
}

// A failure leaves the destination as it was, an older package or none, and no
// temporary file beside it.
TEST_F(CreatePatchTest, FailuresLeaveTheDestinationAsItWas) {
    struct Case {
        const char* name;
        // Runs after the reset and makes exactly one thing wrong. It returns the text because some
        // alerts contain a path known only once the files exist.
        std::function<std::string(CreatePatchTest&)> arrange;  // returns the alert expected
    };
    const Case cases[] = {
        {"no map header",
         [](CreatePatchTest& t) {
             t.choose_maps(t.orig, std::string(2000, 'x'));
             return std::string("Could not find internal map name");
         }},
        {"no map header for Replace",
         [](CreatePatchTest& t) {
             // Replace makes no records, but its package still needs the internal name, so the
             // same alert is expected.
             t.choose_maps(t.orig, std::string(2000, 'x'));
             Patch::replace_enum = 1;
             return std::string("Could not find internal map name");
         }},
        {"name no install could use",
         [](CreatePatchTest& t) {
             t.choose_maps(t.orig, map_bytes("..", 64));
             return std::string("Could not find internal map name");
         }},
        {"modded map deleted",
         [](CreatePatchTest& t) {
             t.choose_maps(t.orig, t.orig);
             // The field stays set after the file is gone, so this reaches the failure to open,
             // not the alert about unchosen maps.
             std::filesystem::remove(Patch::map_target_f->Path());
             return "Could not open the file: " + Patch::map_target_f->AbsolutePath();
         }},
        {"unmodded ui.map unreadable",
         [](CreatePatchTest& t) {
             t.choose_maps(t.orig, t.orig);
             Patch::ui = true;
             Patch::ui_target_f = t.file("ui-mod.map", words({1}));
             // A folder in place of the file: the path exists but cannot be opened as a map.
             Patch::ui_orig_f = t.temp.makeFolder("work/ui.map");
             return "Could not open the file: " + Patch::ui_orig_f->AbsolutePath();
         }},
        {"modded map over 2 GiB",
         [](CreatePatchTest& t) {
             t.choose_maps(t.orig, t.orig);
             // Extends the file without writing its bytes, so on a file system with sparse files
             // it takes almost no disk room. The size is 2147483652, just past the limit.
             std::filesystem::resize_file(Patch::map_target_f->Path(),
                                          (std::uint64_t{1} << 31) + 4);
             return "The file is too large for a patch (more than 2 GiB): " +
                    Patch::map_target_f->AbsolutePath();
         }},
    };
    for (const Case& c : cases) {
        for (bool older : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (older ? ", older package" : ""));
            // The fields are static and would carry the previous case's choices, such as Replace
            // or ui, into this one.
            reset_creation_state();
            dialogs.clear();
            std::filesystem::remove(package.Path());
            if (older) {
                writeFile(package, "an older package");
            }
            std::string expected = c.arrange(*this);
            // Listed after arrange, which writes the input files itself; listed earlier, those
            // would look like leftovers of the creation.
            const auto before = work_files();
            Patch::create_patch(package);
            EXPECT_EQ(work_files(), before);
            EXPECT_EQ(package.Exists(), older);
            if (older) {
                EXPECT_EQ(readFile(package), "an older package");
            }
            // Only first lines are compared, because an alert may go on with the system's own
            // reason on a second line.
            EXPECT_EQ(testing_support::firstLines(dialogs.texts()),
                      std::vector<std::string>{expected});
            ASSERT_FALSE(dialogs.shown().empty());
            EXPECT_EQ(dialogs.shown()[0].kind, Kind::Alert);
        }
    }
}

// A kernel attribute file claims a page but holds a few bytes, so reading it as the modded
// map fails as a disk error would: the failure is reported once and the older package stays.
TEST_F(CreatePatchTest, AFailedReadIsReportedOnce) {
    FolderItem short_file{std::filesystem::path("/sys/devices/system/cpu/online")};
    // The test needs a file whose stated length exceeds what a read delivers; where this one is
    // absent or honest about its length, there is nothing to test.
    if (short_file.Length() <= static_cast<std::int64_t>(readFile(short_file).size())) {
        GTEST_SKIP() << "no file here that holds fewer bytes than its length";
    }
    choose_maps(orig, orig);
    // Set after choose_maps, which assigns this field as well.
    Patch::map_target_f = short_file;
    writeFile(package, "an older package");
    EXPECT_EQ(create(), "an older package");
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"Could not read the file: " + short_file.AbsolutePath()});
}

TEST_F(CreatePatchTest, PackageOverAnInputIsRefused) {
    choose_maps(orig, orig);
    Patch::sounds = true;
    Patch::sounds_target_f = file("sounds-mod.map", words({1}));
    Patch::sounds_orig_f = file("sounds.map", words({2}));
    FolderItem link = work.Child("another-name.map");
    // A hard link is the same file under another path, so comparing path names would miss it; the
    // refusal has to recognise the file itself.
    std::filesystem::create_hard_link(Patch::sounds_orig_f->Path(), link.Path());
    for (const FolderItem& input : {*Patch::map_orig_f, *Patch::map_target_f, link}) {
        dialogs.clear();
        // Read before the attempt, because the file is both an input and the destination and an
        // overwrite would change it.
        std::string before = readFile(input);
        Patch::create_patch(input);
        EXPECT_EQ(readFile(input), before);
        EXPECT_EQ(dialogs.texts(),
                  std::vector<std::string>{
                      "The package cannot be saved over one of the files it is made from: " +
                      input.AbsolutePath()});
    }
}

// The sections share the room of one package: each gets what the ones before it left, and
// one that does not fit stops the creation with the alert.
TEST_F(CreatePatchTest, SectionsShareThePackageRoom) {
    // The room covers the sections only, not the header or the description: 24 is enough for two
    // records although a description is written too.
    struct Case {
        std::int32_t patch_type;
        bool sounds;
        std::int64_t room;
        bool fits;
    };
    // Two records in the main section (24 bytes) or the whole map (128 bytes), one record
    // in the sounds section (12 bytes).
    for (const Case& c :
         {Case{0, false, 24, true}, Case{0, false, 23, false}, Case{0, true, 36, true},
          Case{0, true, 35, false}, Case{1, false, 128, true}, Case{1, false, 127, false},
          Case{1, true, 140, true}, Case{1, true, 139, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << c.patch_type << ", sounds " << c.sounds << ", room " << c.room);
        reset_creation_state();
        dialogs.clear();
        writeFile(package, "an older package");
        choose_maps(with_word(with_word(orig, 64, 1), 100, 2), orig);
        Patch::replace_enum = c.patch_type;
        Patch::sounds = c.sounds;
        Patch::sounds_target_f = file("sounds-mod.map", words({1, 2, 3}));
        Patch::sounds_orig_f = file("sounds.map", words({1, 9, 3}));
        Patch::create_patch(package, c.room);
        if (c.fits) {
            EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Patch Created Succesfully"});
            // In the fitting cases the sections fill the room exactly, so the description starts
            // at 80 plus the room, for example 80 + 36 = 116.
            EXPECT_EQ(header_fields(readFile(package))[9], 80 + c.room);
        } else {
            EXPECT_EQ(dialogs.texts(),
                      std::vector<std::string>{
                          "The patch is too large for a package (more than 2 GiB): " +
                          package.AbsolutePath()});
            EXPECT_EQ(readFile(package), "an older package");
        }
    }
}

// The description may start at the largest 32-bit offset, whichever section ends there;
// one byte more is refused.
TEST(PackageLayout, RefusesADescriptionBeyondA32BitOffset) {
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    constexpr std::optional<std::int64_t> none;
    struct Case {
        std::int64_t main;
        // An absent section and an empty one both add nothing to the offset, but they are
        // different values here and both are tried.
        std::array<std::optional<std::int64_t>, 3> auxiliary;
        bool laid_out;
    };
    // Each limit is what remains after the header and the other sections. With 1000, 100 and 200
    // bytes, 80 + 1300 = 1380 are used, so the last section may have limit - 1380. In the last row
    // the sum has passed the limit before the final section is added.
    const Case cases[] = {
        {limit - 80, {}, true},
        {limit - 79, {}, false},
        {limit - 80, {0, none, none}, true},
        {limit - 80, {0, 0, 1}, false},
        {1000, {limit - 1080, none, none}, true},
        {1000, {limit - 1079, none, none}, false},
        {1000, {none, limit - 1080, none}, true},
        {1000, {none, limit - 1079, none}, false},
        {1000, {none, none, limit - 1080}, true},
        {1000, {none, none, limit - 1079}, false},
        {1000, {100, 200, limit - 1380}, true},
        {1000, {100, 200, limit - 1379}, false},
        {1000, {limit - 1080, none, 0}, true},
        {1000, {limit - 1080, none, 1}, false},
        {1000, {limit - 1000, none, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.main << ", " << c.auxiliary[0].value_or(-1) << ", "
                     << c.auxiliary[1].value_or(-1) << ", " << c.auxiliary[2].value_or(-1));
        const std::optional<PackageHeader> header = LayOutPackage("n", 0, c.main, c.auxiliary);
        ASSERT_EQ(header.has_value(), c.laid_out);
        if (header) {
            // The accepted rows are all chosen to end exactly on the limit, so one expected value
            // serves them.
            EXPECT_EQ(header->description_offset, limit);
        }
    }
}

TEST(ReplaceSectionCopy, FailsWhenTheMapShrankMeanwhile) {
    testing_support::TempFolder temp;
    FolderItem map = temp.child("mod.map");
    writeFile(map, std::string(5000, 'm'));
    // The stream is opened and the size taken while the map still has 5000 bytes; the file is cut
    // to 10 only afterwards.
    ReplaceSection section(map, platform::BinaryStream::Open(map, false));
    std::filesystem::resize_file(map.Path(), 10);
    auto package = platform::AtomicFile::Create(temp.child("out.qv").Path());
    ASSERT_TRUE(package);
    // The size stays as first taken, because the layout depends on it. The copy must therefore
    // fail when fewer bytes arrive, or the later sections would not be where the header says.
    EXPECT_EQ(section.Size(), 5000);
    EXPECT_FALSE(section.CopyTo(*package));
}

TEST_F(CreatePatchTest, PackageThatCannotBeCreated) {
    choose_maps(orig, orig);
    // The parent folder does not exist, so no file can be created there, and the creation must not
    // make the folder either.
    FolderItem unreachable = work.Child("missing").Child("out.qv");
    Patch::create_patch(unreachable);
    EXPECT_FALSE(unreachable.Exists());
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"Could not create the file: " + unreachable.AbsolutePath() +
                                       "\nNo such file or directory"});
}

// While a creation reads a map, an install into it is refused, and while an install
// writes one, a creation that reads it is refused: each locks the map, shared and
// exclusive. A flock belongs to an open file, so the other side may be another
// descriptor in this process or another process: both are run here.
TEST_F(CreatePatchTest, CreationAndInstallsHoldOffEachOther) {
    const FolderItem the_map = maps.Child("abc.map");
    const FolderItem patch = file("p.qv", package_bytes({.main = records({{64, 7, 0}})}));
    const std::string original = map_bytes("abc", 256);
    const std::string busy =
        "The file is being changed by another program: " + the_map.AbsolutePath();
    const auto install = [&] { return Patch::apply(patch, maps); };
    // Judges success by the package's existence, which is why each round removes the package
    // first.
    const auto create = [&] {
        Patch::create_patch(package);
        return package.Exists();
    };
    struct Case {
        const char* name;
        bool creation_first;  // the creation holds the map, or the install does
        bool other_process;
    };
    for (const Case c : {Case{"creation, then an install here", true, false},
                         Case{"creation, then an install in another process", true, true},
                         Case{"install, then a creation here", false, false},
                         Case{"install, then a creation in another process", false, true}}) {
        SCOPED_TRACE(c.name);
        if (c.other_process && !testing_support::CanFork) {
            continue;
        }
        dialogs.clear();
        // Written anew each round, since an install in an earlier round has changed it.
        writeFile(the_map, original);
        std::filesystem::remove(package.Path());
        choose_maps(with_word(original, 64, 7), original);
        // Replaces the unmodded map chosen above, so that the creation reads the very file the
        // install writes; with separate files the locks would never meet.
        Patch::map_orig_f = the_map;
        // The second operation runs while the first has its locks and reads or writes.
        const std::function<bool()>& second =
            c.creation_first ? std::function<bool()>(install) : std::function<bool()>(create);
        // Starts as true so that the test fails if the hook below never runs.
        bool second_went_ahead = true;
        // The hook sits on a read for a creation and on a write for an install, as those calls
        // come once the operation has its lock.
        platform::RunAtCall(
            c.creation_first ? platform::SystemCall::Read : platform::SystemCall::Write, 1, [&] {
                if (!c.other_process) {
                    second_went_ahead = second();
                    return;
                }
                testing_support::Child child([&] {
                    bool went_ahead = second();
                    // The child inherits an empty dialog list, cleared above, so it sees only its
                    // own alert. It exits with 0 only if the operation was refused with exactly
                    // the busy alert; a wrong alert counts as having gone ahead.
                    return went_ahead || dialogs.texts() != std::vector{busy} ? 1 : 0;
                });
                second_went_ahead = child.Wait() != 0;
            });
        // The second operation runs to its end inside this call, from the hook.
        const bool first_went_ahead = c.creation_first ? create() : install();
        // Removes the hook before the checks below read files themselves.
        platform::ClearInjectedFaults();

        EXPECT_TRUE(first_went_ahead);
        EXPECT_FALSE(second_went_ahead);
        EXPECT_EQ(readFile(the_map), c.creation_first ? original : with_word(original, 64, 7));
        EXPECT_EQ(package.Exists(), c.creation_first);
        // The child checked its own alert.
        std::vector<std::string> shown{c.creation_first ? "Patch Created Succesfully"
                                                        : "Patch installed successfully"};
        if (!c.other_process) {
            // The second operation ends while the first is still running, so its alert comes
            // first. A child's alert stays in the child's memory and is not in this list.
            shown.insert(shown.begin(), busy);
        }
        EXPECT_EQ(dialogs.texts(), shown);
    }
}

}  // namespace
}  // namespace patch_testing
