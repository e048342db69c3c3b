#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "platform/files/PosixIo.h"
#include "tests/engine/PatchFixture.h"
#include "tests/support/Alerts.h"
#include "tests/support/Fifo.h"
#include "tests/support/Fork.h"

namespace patch_testing {
namespace {

using testing_support::entriesIn;

const char* const Installed = "Patch installed successfully";
const char* const Uninstalled = "Patch uninstalled successfully";

ino_t inode_of(const FolderItem& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.Path().c_str(), &status), 0) << file.AbsolutePath();
    return status.st_ino;
}

class InstallTest : public PatchTest {
public:
    ~InstallTest() override { platform::SimulateSeparateFileSystems(false); }

    FolderItem package(const PackageSpec& spec) { return file("p.qv", package_bytes(spec)); }
    std::vector<std::string> texts() const { return dialogs.texts(); }

    std::string original = map_bytes("abc", 256);
    FolderItem the_map = map("abc.map", original);
};

TEST_F(InstallTest, PatchRoundTripWithLongerModdedMap) {
    std::string modded = with_word(original, 100, 77) + words({0, 5});
    std::string bitmaps = words({1, 2, 3});
    std::string modded_bitmaps = words({1, 9, 3, 4});
    Patch::map_orig_f = file("orig.map", original);
    Patch::map_target_f = file("mod.map", modded);
    Patch::bitmaps = true;
    Patch::bitmap_orig_f = file("b.map", bitmaps);
    Patch::bitmap_target_f = file("b-mod.map", modded_bitmaps);
    FolderItem patch = work.Child("p.qv");
    Patch::create_patch(patch);
    FolderItem installed_bitmaps = map("bitmaps.map", bitmaps);

    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map), modded);
    EXPECT_EQ(readFile(installed_bitmaps), modded_bitmaps);

    EXPECT_TRUE(Patch::unapply(patch, maps, true));
    EXPECT_EQ(readFile(the_map), original + std::string(8, '\0'));
    EXPECT_EQ(readFile(installed_bitmaps), bitmaps + std::string(4, '\0'));
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Patch Created Succesfully", Installed, Uninstalled}));
}

// The backup is a file of its own, a copy of the map's bytes, on any file system; putting
// it back is a rename where it can be, a copy elsewhere. The user sees the same either
// way.
TEST_F(InstallTest, ReplaceRoundTripKeepsABackup) {
    std::string replacement = map_bytes("abc", 1000);
    FolderItem patch = package({.patch_type = 1, .main = replacement});
    FolderItem backups = *backup("abc.map").Parent();
    for (bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate file systems" : "one file system");
        dialogs.clear();
        writeFile(the_map, original);
        ::chmod(the_map.Path().c_str(), 0640);
        const ino_t old_file = inode_of(the_map);
        platform::SimulateSeparateFileSystems(separate);

        EXPECT_TRUE(Patch::apply(patch, maps));
        EXPECT_EQ(readFile(the_map), replacement);
        EXPECT_EQ(readFile(backup("abc.map")), original);
        EXPECT_NE(inode_of(backup("abc.map")), old_file);
        const ino_t backup_file = inode_of(backup("abc.map"));

        EXPECT_TRUE(Patch::unapply(patch, maps, false));
        platform::SimulateSeparateFileSystems(false);
        EXPECT_EQ(readFile(the_map), original);
        EXPECT_EQ(inode_of(the_map) == backup_file, !separate);
        EXPECT_EQ(std::filesystem::status(the_map.Path()).permissions(),
                  std::filesystem::perms(0640));
        EXPECT_EQ(entriesIn(maps), 1u);
        EXPECT_EQ(entriesIn(backups), 0u);
        EXPECT_EQ(texts(), std::vector<std::string>{Installed});
    }
}

// Whatever still writes to the map's old file after a "Replace" install, through a second
// name or a descriptor held open, writes into a file that is no backup; and a second
// "Replace" install through another maps folder's name of the map is refused while the
// first is installed.
TEST_F(InstallTest, AMapWithASecondNameKeepsItsBackup) {
    struct Case {
        const char* name;
        // Makes the map's second way in, in `other`; returns a descriptor to write through
        // after the install, or -1 to write through other/abc.map.
        std::function<int(const FolderItem& other)> second_name;
    };
    const Case cases[] = {
        {"a symbolic link from another maps folder",
         [this](const FolderItem& other) {
             std::filesystem::create_symlink(the_map.Path(), other.Child("abc.map").Path());
             return -1;
         }},
        {"a hard link in another maps folder",
         [this](const FolderItem& other) {
             std::filesystem::create_hard_link(the_map.Path(), other.Child("abc.map").Path());
             return -1;
         }},
        {"a descriptor held open, as an editor holds the map",
         [this](const FolderItem&) { return ::open(the_map.Path().c_str(), O_RDWR | O_CLOEXEC); }},
    };
    FolderItem patch = package({.patch_type = 1, .main = map_bytes("abc", 1000)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        writeFile(the_map, original);
        FolderItem other = temp.makeFolder(std::string("other-") + std::to_string(&c - cases));
        const int held = c.second_name(other);

        EXPECT_TRUE(Patch::apply(patch, maps));
        const int writer =
            held >= 0 ? held : ::open(other.Child("abc.map").Path().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::pwrite(writer, "saved by an editor", 18, 0), 18);
        ::close(writer);
        EXPECT_EQ(readFile(backup("abc.map")), original);

        if (held < 0) {
            EXPECT_FALSE(Patch::apply(patch, other));
            EXPECT_EQ(readFile(backup("abc.map")), original);
        }
        EXPECT_TRUE(Patch::unapply(patch, maps, false));
        EXPECT_EQ(readFile(the_map), original);
        EXPECT_EQ(entriesIn(*backup("abc.map").Parent()), 0u);
        std::vector<std::string> expected{Installed};
        if (held < 0) {
            expected.push_back(
                "A \"Replace\" package for abc.map is already installed from another maps "
                "folder, or earlier from this one, and must be uninstalled first. Its backup: " +
                backup("abc.map").AbsolutePath());
        }
        EXPECT_EQ(texts(), expected);
    }
}

// Uninstalling from another maps folder that holds a map of the same name leaves the
// backup to the map it was made of.
TEST_F(InstallTest, AnotherMapsBackupStaysForIt) {
    FolderItem patch = package({.patch_type = 1, .main = map_bytes("abc", 1000)});
    FolderItem other = temp.makeFolder("other");
    writeFile(other.Child("abc.map"), "another abc.map");
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_FALSE(Patch::unapply(patch, other, true));
    EXPECT_EQ(readFile(other.Child("abc.map")), "another abc.map");
    EXPECT_EQ(readFile(backup("abc.map")), original);
    EXPECT_EQ(
        texts(),
        (std::vector<std::string>{
            Installed, "The backup of abc.map was made of another map, " + the_map.AbsolutePath() +
                           ", and stays for it. The backup: " + backup("abc.map").AbsolutePath()}));
}

// A file that another program renames over the map during a call, after the map was
// opened and locked, is never written or replaced, and the old file gets all back.
TEST_F(InstallTest, AMapSwappedDuringTheCallIsLeftAlone) {
    using platform::SystemCall;
    struct Case {
        const char* name;
        std::int32_t patch_type;
        SystemCall swapped_at;  // the first call of this kind
    };
    const Case cases[] = {
        {"\"Patch\", before the lock", 0, SystemCall::Lock},
        {"\"Patch\", while writing", 0, SystemCall::Write},
        {"\"Replace\", before the lock", 1, SystemCall::Lock},
        {"\"Replace\", while writing", 1, SystemCall::Write},
    };
    const FolderItem old_file = work.Child("old.map");
    const FolderItem newcomer = work.Child("newcomer.map");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        writeFile(the_map, original);
        std::filesystem::remove(old_file.Path());
        std::filesystem::create_hard_link(the_map.Path(), old_file.Path());
        writeFile(newcomer, "the newcomer");
        FolderItem patch = package({.patch_type = c.patch_type,
                                    .main = c.patch_type == 0 ? records({{0, 1, 2}, {300, 5, 0}})
                                                              : map_bytes("abc", 1000)});
        platform::RunAtCall(c.swapped_at, 1,
                            [&] { std::filesystem::rename(newcomer.Path(), the_map.Path()); });
        EXPECT_FALSE(Patch::apply(patch, maps));
        platform::ClearInjectedFaults();
        EXPECT_EQ(readFile(the_map), "the newcomer");
        EXPECT_EQ(readFile(old_file), original);
        EXPECT_FALSE(backup("abc.map").Exists());
        EXPECT_EQ(texts(), std::vector<std::string>{
                               "Another program put a different file in the place of the file: " +
                               the_map.AbsolutePath()});
    }
}

// Two "Replace" installs of one map at once, each of a package of its own in a process of
// its own, round after round: one wins and the other is refused, or both are refused,
// and the original is never lost nor the files called partly patched.
TEST_F(InstallTest, TwoReplaceInstallsOfOneMapAtOnce) {
    if (!testing_support::CanFork) {
        GTEST_SKIP() << "fork does not mix with ThreadSanitizer";
    }
    enum Outcome { Refused, Won, Otherwise };
    const std::string replacements[] = {map_bytes("abc", 20000), map_bytes("abc", 30000)};
    const FolderItem packages[] = {
        file("first.qv", package_bytes({.patch_type = 1, .main = replacements[0]})),
        file("second.qv", package_bytes({.patch_type = 1, .main = replacements[1]}))};
    const FolderItem backups = *backup("abc.map").Parent();
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        writeFile(the_map, original);
        testing_support::Gate gate;
        const auto install = [&](const FolderItem& patch) {
            return [&] {
                gate.Pass();
                dialogs.clear();
                const bool won = Patch::apply(patch, maps);
                const std::vector<std::string> shown = texts();
                if (won) {
                    return shown == std::vector<std::string>{Installed} ? Won : Otherwise;
                }
                return shown.size() == 1 && shown[0].find("partly") == std::string::npos
                           ? Refused
                           : Otherwise;
            };
        };
        testing_support::Child first(install(packages[0]));
        testing_support::Child second(install(packages[1]));
        gate.Open();
        const int outcomes[] = {first.Wait(), second.Wait()};

        EXPECT_NE(outcomes[0], Otherwise);
        EXPECT_NE(outcomes[1], Otherwise);
        ASSERT_FALSE(outcomes[0] == Won && outcomes[1] == Won);
        for (int i = 0; i < 2; ++i) {
            if (outcomes[i] == Won) {
                EXPECT_EQ(readFile(the_map), replacements[i]);
                EXPECT_EQ(readFile(backup("abc.map")), original);
                EXPECT_TRUE(Patch::unapply(packages[i], maps, false));
            }
        }
        EXPECT_EQ(readFile(the_map), original);
        EXPECT_EQ(entriesIn(backups), 0u);
        EXPECT_EQ(entriesIn(maps), 1u);
    }
}

TEST_F(InstallTest, UnknownPatchTypeLeavesTheMapAndDoesTheRest) {
    FolderItem bitmaps = map("bitmaps.map", words({0, 0}));
    FolderItem patch =
        package({.patch_type = 7, .main = records({{0, 1, 2}}), .bitmaps = records({{4, 6, 0}})});
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map), original);
    EXPECT_EQ(readFile(bitmaps), words({0, 6}));
    EXPECT_EQ(texts(), std::vector<std::string>{Installed});
}

TEST_F(InstallTest, MissingAuxiliaryFileStopsTheLaterSections) {
    const char* names[] = {"bitmaps.map", "sounds.map", "ui.map"};
    for (bool install : {true, false}) {
        for (int missing = 0; missing < 3; ++missing) {
            SCOPED_TRACE(::testing::Message() << install << " " << names[missing]);
            dialogs.clear();
            writeFile(the_map, original);
            std::vector<FolderItem> files;
            for (int i = 0; i < 3; ++i) {
                files.push_back(maps.Child(names[i]));
                std::filesystem::remove(files[i].Path());
                if (i != missing) {
                    writeFile(files[i], words({7}));
                }
            }
            PackageSpec spec{.main = records({{0, 1, 2}})};
            spec.bitmaps = spec.sounds = spec.ui = records({{0, 8, 9}});
            FolderItem patch = package(spec);

            EXPECT_TRUE(install ? Patch::apply(patch, maps) : Patch::unapply(patch, maps, true));
            EXPECT_EQ(word_at(readFile(the_map), 0), install ? 1 : 2);
            for (int i = 0; i < 3; ++i) {
                if (i != missing) {
                    EXPECT_EQ(readFile(files[i]), words({i < missing ? (install ? 8 : 9) : 7}))
                        << names[i];
                }
            }
            EXPECT_EQ(texts(),
                      std::vector<std::string>{std::string("Could not find ") + names[missing] +
                                               ", main patch has been successfully " +
                                               (install ? "applied" : "unapplied")});
        }
    }
}

TEST_F(InstallTest, EmptyPresentSectionStillNeedsItsFile) {
    FolderItem patch = package({.ui = ""});
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "Could not find ui.map, main patch has been successfully applied"});

    dialogs.clear();
    FolderItem ui = map("ui.map", "ui");
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(ui), "ui");
    EXPECT_EQ(texts(), std::vector<std::string>{Installed});
}

TEST_F(InstallTest, PackageCutShortUsesTheWholeRecordsInIt) {
    FolderItem bitmaps = map("bitmaps.map", words({1}));
    std::string bytes = package_bytes(
        {.main = records({{0, 1, 0}, {4, 2, 0}, {8, 3, 0}}), .bitmaps = records({{0, 5, 1}})});
    FolderItem patch = file("cut.qv", bytes.substr(0, 80 + 24 + 5));
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map).substr(0, 12), words({1, 2}) + original.substr(8, 4));
    EXPECT_EQ(readFile(bitmaps), words({1}));
    EXPECT_EQ(texts(), std::vector<std::string>{Installed});

    // A size that is no multiple of 12 still walks the record it starts.
    bytes = package_bytes({.main = records({{0, 7, 0}, {4, 8, 0}})});
    set_word(bytes, 44, 13);
    writeFile(patch, bytes);
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map).substr(0, 8), words({7, 8}));
}

// A "Replace" map cut short would stand in for the whole map.
TEST_F(InstallTest, CutReplacePackageIsRefused) {
    std::string replacement = package_bytes({.patch_type = 1, .main = words({4, 5, 6})});
    FolderItem patch = file("cut.qv", replacement.substr(0, 80 + 10));
    EXPECT_FALSE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map), original);
    EXPECT_FALSE(backup("abc.map").Exists());
    EXPECT_EQ(texts(), std::vector<std::string>{"The patch package is damaged or cut short: " +
                                                patch.AbsolutePath()});

    writeFile(patch, replacement.substr(0, 80 + 12));  // whole, without its description
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map), words({4, 5, 6}));
}

TEST_F(InstallTest, RecordsInAnyOrderEndAsIfWrittenOneByOne) {
    constexpr std::int32_t size = 8 << 20;  // several runs of records written together
    std::string expected(static_cast<std::size_t>(size + 4096), '\0');
    writeFile(the_map, expected);
    std::mt19937 random(7);
    std::vector<Record> list;
    for (int i = 0; i < 300000; ++i) {  // more than one chunk of records
        auto offset = static_cast<std::int32_t>(random() % (expected.size() / 4 + 2048) * 4);
        list.push_back({offset, static_cast<std::int32_t>(random()), 0});
    }
    list.push_back(list[10]);
    list.back().new_value = 12345;              // a later record for the same word wins
    list.push_back({size - 2, 0x01020304, 0});  // off the word grid
    for (const Record& r : list) {
        set_word(expected, static_cast<std::size_t>(r.offset), r.new_value);
    }
    FolderItem patch = package({.main = records(list)});
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_TRUE(readFile(the_map) == expected);
}

// Records are written in the order the package holds them, so where two overlap the later
// one wins, also when their offsets differ.
TEST_F(InstallTest, OverlappingRecordsEndAsWrittenInPackageOrder) {
    writeFile(the_map, std::string(64, '\0'));
    FolderItem patch = package({.main = records({{8, 0x11111111, 0}, {6, 0x22222222, 0}})});
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map).substr(6, 6), "\x22\x22\x22\x22\x11\x11");

    writeFile(the_map, std::string(64, '\0'));
    writeFile(patch, package_bytes({.main = records({{6, 0x22222222, 0}, {8, 0x11111111, 0}})}));
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map).substr(6, 6), "\x22\x22\x11\x11\x11\x11");
}

TEST_F(InstallTest, MissingMapOrBackup) {
    FolderItem replace = package({.patch_type = 1, .main = words({1})});
    std::filesystem::remove(the_map.Path());
    writeFile(backup("abc.map"), original);
    EXPECT_FALSE(Patch::apply(replace, maps));
    EXPECT_FALSE(Patch::unapply(replace, maps, true));
    EXPECT_EQ(readFile(backup("abc.map")), original);

    // Without a backup, a map that holds the package's bytes cannot be put back; one that
    // holds others was put back by an uninstall whose end the library never heard of (or
    // by hand), and only the auxiliary sections are undone.
    writeFile(the_map, words({1}));
    std::filesystem::remove(backup("abc.map").Path());
    FolderItem bitmaps = map("bitmaps.map", words({4}));
    writeFile(replace, package_bytes(
                           {.patch_type = 1, .main = words({1}), .bitmaps = records({{0, 4, 3}})}));
    EXPECT_FALSE(Patch::unapply(replace, maps, true));
    EXPECT_EQ(readFile(the_map), words({1}));
    writeFile(the_map, "put back");
    EXPECT_TRUE(Patch::unapply(replace, maps, true));
    EXPECT_EQ(readFile(the_map), "put back");
    EXPECT_EQ(readFile(bitmaps), words({3}));
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Could not find the file: abc.map", "Could not find the file: abc.map",
                           "Could not find a backup version of the modded map", Uninstalled}));
}

// What stands under the map's name in the backups folder must be a file: a folder, or a
// symbolic link (to the map itself, or renamed into the maps folder in its place), would
// leave no original.
TEST_F(InstallTest, BackupThatIsNoSeparateCopyIsRefused) {
    FolderItem patch = package({.patch_type = 1, .main = words({1, 2})});
    const std::filesystem::path at = backup("abc.map").Path();
    FolderItem elsewhere = file("copy.map", original);
    const std::function<void()> stand_ins[] = {
        [&] { std::filesystem::create_directory(at); },
        [&] { std::filesystem::create_symlink(the_map.Path(), at); },
        [&] { std::filesystem::create_symlink(elsewhere.Path(), at); },
    };
    for (const auto& stand_in : stand_ins) {
        for (bool install : {true, false}) {
            SCOPED_TRACE(::testing::Message() << &stand_in - stand_ins << " " << install);
            dialogs.clear();
            stand_in();
            EXPECT_FALSE(install ? Patch::apply(patch, maps) : Patch::unapply(patch, maps, true));
            EXPECT_EQ(readFile(the_map), original);
            EXPECT_EQ(texts(),
                      std::vector<std::string>{"The backup is not a separate copy of the map: " +
                                               backup("abc.map").AbsolutePath()});
            std::filesystem::remove(at);
        }
    }
}

TEST_F(InstallTest, ReturnOffsets) {
    using Offsets = std::vector<std::int32_t>;
    // The list, or none when the package could not be read.
    auto offsets = [](const FolderItem& package, ChangedFile kind) -> std::optional<Offsets> {
        Made<Offsets> listed = Patch::return_offsets(package, kind);
        return listed ? std::optional(*listed) : std::nullopt;
    };
    FolderItem patch = package(
        {.main = records({{0, 1, 2}}), .sounds = records({{64, 1, 2}, {1028, 3, 4}, {-8, 0, 0}})});
    EXPECT_EQ(offsets(patch, ChangedFile::Sounds), (Offsets{64, 1028}));
    EXPECT_EQ(offsets(patch, ChangedFile::Ui), Offsets{});
    EXPECT_EQ(offsets(patch, ChangedFile::Bitmaps), Offsets{});
    EXPECT_EQ(offsets(patch, ChangedFile::Map), Offsets{0});
    // A package that cannot be opened changes nothing that the checks need to know of.
    EXPECT_EQ(offsets(work.Child("missing.qv"), ChangedFile::Sounds), Offsets{});
    EXPECT_EQ(offsets(temp.makeFolder("work/folder.qv"), ChangedFile::Sounds), Offsets{});
    // A "Replace" package's main section holds the map's words, not records.
    writeFile(patch, package_bytes({.patch_type = 1, .main = words({12, 5, 0})}));
    EXPECT_EQ(offsets(patch, ChangedFile::Map), Offsets{});
    EXPECT_TRUE(texts().empty());
}

TEST_F(InstallTest, NamesOutsideTheMapsFolderAreRefused) {
    writeFile(temp.child("evil.map"), "outside");
    writeFile(backup("evil.map"), "backup");
    const std::string names[] = {
        "",        std::string(5, '\0'), ".",    "..", std::string("\0.\0.", 4),
        "../evil", "sub/evil",           "/evil"};
    for (const std::string& name : names) {
        SCOPED_TRACE(::testing::PrintToString(name));
        dialogs.clear();
        FolderItem patch = package({.name = name, .patch_type = 1, .main = words({1})});
        EXPECT_FALSE(Patch::apply(patch, maps));
        EXPECT_FALSE(Patch::unapply(patch, maps, true));
        std::string refused = "The patch package names no valid map file: " + patch.AbsolutePath();
        EXPECT_EQ(texts(), (std::vector<std::string>{refused, refused}));
    }
    EXPECT_EQ(readFile(temp.child("evil.map")), "outside");
    EXPECT_EQ(readFile(backup("evil.map")), "backup");
    EXPECT_EQ(readFile(the_map), original);
}

TEST_F(InstallTest, NegativeOffsetsAreSkipped) {
    FolderItem bitmaps = map("bitmaps.map", "");
    FolderItem patch = package(
        {.main = records({{-4, 1, 0}, {std::numeric_limits<std::int32_t>::min(), 1, 0}, {8, 2, 0}}),
         .bitmaps = records({{-2, 1, 0}})});
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map), with_word(original, 8, 2));
    EXPECT_EQ(readFile(bitmaps), "") << "a negative offset does not grow the file either";
}

// A backup that stands is the original of a "Replace" package still installed, maybe from
// another maps folder: neither replacing it nor keeping it for this map may cost an original.
TEST_F(InstallTest, ReplaceIsRefusedWhileABackupStands) {
    writeFile(backup("abc.map"), "the unmodded map of another maps folder");
    FolderItem patch = package({.patch_type = 1, .main = words({1, 2})});
    EXPECT_FALSE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(backup("abc.map")), "the unmodded map of another maps folder");
    EXPECT_EQ(readFile(the_map), original);
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "A \"Replace\" package for abc.map is already installed from another "
                           "maps folder, or earlier from this one, and must be uninstalled first. "
                           "Its backup: " +
                           backup("abc.map").AbsolutePath()});
}

TEST_F(InstallTest, ReplaceWithoutBackupsFolderChangesNothing) {
    std::filesystem::remove_all(backup("abc.map").Parent()->Path());
    FolderItem patch = package({.patch_type = 1, .main = words({1, 2})});
    EXPECT_FALSE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(the_map), original);
    EXPECT_EQ(texts(), std::vector<std::string>{"Could not find the backups folder: " +
                                                backup("abc.map").Parent()->AbsolutePath()});
}

TEST_F(InstallTest, ReplaceRefusesAMapsFolderThatIsTheBackupsFolder) {
    FolderItem backups = *backup("abc.map").Parent();
    writeFile(backup("abc.map"), original);
    FolderItem patch = package({.patch_type = 1, .main = words({1, 2})});

    EXPECT_FALSE(Patch::apply(patch, backups));
    EXPECT_FALSE(Patch::unapply(patch, backups, true));
    EXPECT_EQ(readFile(backup("abc.map")), original);
    std::string refused = "The maps folder is the backups folder: " + backups.AbsolutePath();
    EXPECT_EQ(texts(), (std::vector<std::string>{refused, refused}));
}

// A folder stands where each file is expected: it exists but cannot be opened as a file.
TEST_F(InstallTest, FilesThatCannotBeOpened) {
    FolderItem folder_package = temp.makeFolder("work/folder.qv");
    EXPECT_FALSE(Patch::apply(folder_package, maps));

    FolderItem sounds = map("sounds.map", words({1}));
    FolderItem patch = package({.main = records({{0, 1, 0}}),
                                .bitmaps = records({{0, 2, 0}}),
                                .sounds = records({{0, 3, 1}})});
    temp.makeFolder("maps/bitmaps.map");
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(word_at(readFile(the_map), 0), 1);
    EXPECT_EQ(readFile(sounds), words({1}));

    std::filesystem::remove(the_map.Path());
    temp.makeFolder("maps/abc.map");
    EXPECT_FALSE(Patch::apply(patch, maps));
    writeFile(patch, package_bytes({.patch_type = 1, .main = words({1})}));
    EXPECT_FALSE(Patch::apply(patch, maps));
    EXPECT_FALSE(backup("abc.map").Exists());

    std::string map_path = maps.Child("abc.map").AbsolutePath();
    EXPECT_EQ(testing_support::firstLines(texts()),
              (std::vector<std::string>{
                  "Could not open the file: " + folder_package.AbsolutePath(),
                  "Could not open the file: " + maps.Child("bitmaps.map").AbsolutePath(),
                  "Could not open the file: " + map_path, "Could not open the file: " + map_path}));
}

// flock locks belong to an open file, so a second opening of a file in this process
// stands in for another program changing it.
class LockedByAnotherProgram {
public:
    explicit LockedByAnotherProgram(const FolderItem& file)
        : descriptor_(::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(descriptor_, LOCK_EX | LOCK_NB), 0);
    }
    ~LockedByAnotherProgram() { ::close(descriptor_); }

private:
    int descriptor_;
};

// Every file the call would write is locked before the first write, so a locked one
// leaves the others unwritten too, also those the call would have written before it. A
// "Replace" call also locks the backups folder before it looks at a backup.
TEST_F(InstallTest, FileLockedByAnotherProgramIsLeftAlone) {
    struct Case {
        const char* locked;  // under the temporary folder
        std::int32_t patch_type;
        bool install;
    };
    const Case cases[] = {
        {"maps/abc.map", 0, true},      {"maps/sounds.map", 0, true},
        {"maps/bitmaps.map", 0, false}, {"maps/abc.map", 1, true},
        {"maps/abc.map", 1, false},     {"app/Data/Backups/abc.map", 1, false},
        {"app/Data/Backups", 1, true},  {"app/Data/Backups", 1, false},
    };
    FolderItem bitmaps = map("bitmaps.map", words({9}));
    FolderItem sounds = map("sounds.map", words({9}));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.locked << " " << c.patch_type << " " << c.install);
        dialogs.clear();
        std::filesystem::remove(backup("abc.map").Path());
        if (c.patch_type == 1 && !c.install) {
            writeFile(backup("abc.map"), "the backup");
        }
        FolderItem patch = package({.patch_type = c.patch_type,
                                    .main = c.patch_type == 0 ? records({{0, 1, 2}}) : words({1}),
                                    .bitmaps = records({{0, 8, 9}}),
                                    .sounds = records({{0, 8, 9}})});
        FolderItem locked = temp.child(c.locked);
        LockedByAnotherProgram other(locked);

        EXPECT_FALSE(c.install ? Patch::apply(patch, maps) : Patch::unapply(patch, maps, true));
        EXPECT_EQ(readFile(the_map), original);
        EXPECT_EQ(readFile(bitmaps), words({9}));
        EXPECT_EQ(readFile(sounds), words({9}));
        EXPECT_EQ(backup("abc.map").Exists(), c.patch_type == 1 && !c.install);
        EXPECT_EQ(texts(),
                  std::vector<std::string>{"The file is being changed by another program: " +
                                           locked.AbsolutePath()});
    }
}

// The map "ui" is the file ui.map: the call locks it once and writes both sections into it.
TEST_F(InstallTest, MapThatIsAlsoAnAuxiliaryFile) {
    FolderItem ui = map("ui.map", map_bytes("ui", 256));
    FolderItem patch = package({.name = "ui",
                                .main = records({{0, 1, word_at(readFile(ui), 0)}}),
                                .ui = records({{300, 2, 0}})});
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(ui), with_word(with_word(map_bytes("ui", 256), 0, 1), 300, 2));
    EXPECT_TRUE(Patch::unapply(patch, maps, false));
    EXPECT_EQ(readFile(ui), map_bytes("ui", 256) + std::string(48, '\0'));
    EXPECT_EQ(texts(), std::vector<std::string>{Installed});
}

// A "Replace" package for the map "ui" with a ui section: the section comes after the
// map, so its records stand on top of the new map; the backup is the old ui.map whole.
TEST_F(InstallTest, ReplacedMapThatIsAlsoAnAuxiliaryFileGetsTheSectionOnTop) {
    const std::string original_ui = map_bytes("ui", 256);
    const std::string replacement = map_bytes("ui", 512);
    FolderItem ui = map("ui.map", original_ui);
    FolderItem patch = package({.name = "ui",
                                .patch_type = 1,
                                .main = replacement,
                                .ui = records({{8, 2, 0}, {600, 3, 0}})});
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(ui), with_word(with_word(replacement, 8, 2), 600, 3));
    // Installing again finds the install done: the map holds what it left.
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(readFile(ui), with_word(with_word(replacement, 8, 2), 600, 3));
    EXPECT_EQ(readFile(backup("ui.map")), original_ui);
    EXPECT_TRUE(Patch::unapply(patch, maps, false));
    EXPECT_EQ(readFile(ui), original_ui);
    EXPECT_FALSE(backup("ui.map").Exists());
    EXPECT_EQ(texts(), (std::vector<std::string>{Installed, Installed}));
}

// A FIFO named like a package or a map is refused at once, like a file that cannot be
// opened: waiting for its other end would hang the program.
TEST_F(InstallTest, AFifoIsAFileThatCannotBeOpened) {
    const FolderItem fifo_package = work.Child("fifo.qv");
    {
        testing_support::FifoGuard fifo(fifo_package);
        EXPECT_FALSE(Patch::apply(fifo_package, maps));
        EXPECT_FALSE(Patch::unapply(fifo_package, maps, true));
        EXPECT_FALSE(fifo.Blocked());
    }
    FolderItem patch = package({.main = records({{0, 1, 0}})});
    std::filesystem::remove(the_map.Path());
    {
        testing_support::FifoGuard fifo(the_map);
        EXPECT_FALSE(Patch::apply(patch, maps));
        writeFile(patch, package_bytes({.patch_type = 1, .main = words({1})}));
        EXPECT_FALSE(Patch::apply(patch, maps));
        EXPECT_FALSE(fifo.Blocked());
    }
    EXPECT_FALSE(backup("abc.map").Exists());
    const std::string package_unopened = "Could not open the file: " + fifo_package.AbsolutePath();
    const std::string map_unopened = "Could not open the file: " + the_map.AbsolutePath();
    EXPECT_EQ(texts(), (std::vector<std::string>{package_unopened, package_unopened, map_unopened,
                                                 map_unopened}));
}

}  // namespace
}  // namespace patch_testing
