// Every operation that writes, with the disk full at each of its writes in turn.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "engine/Library.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PosixIo.h"
#include "tests/engine/PatchFixture.h"

namespace patch_testing {
namespace {

using Kind = platform::ScriptedDialogService::Kind;
// Each file and folder under a folder, by relative path, with its bytes.
using Files = std::map<std::string, std::string>;

class FullDiskTest : public PatchTest {
public:
    ~FullDiskTest() override {
        platform::ClearInjectedFaults();
        platform::SimulateSeparateFileSystems(false);
    }

    Files files() const {
        Files all;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(temp.item().Path())) {
            std::string name = entry.path().lexically_relative(temp.item().Path()).string();
            all[name] = entry.is_directory() ? "<folder>" : readFile(FolderItem(entry.path()));
        }
        return all;
    }

    // Empties the maps folder, the backups folder and the work folder.
    void clear_folders() const {
        for (const FolderItem& folder : {maps, *backup("x").Parent(), work}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
                std::filesystem::remove_all(entry.path());
            }
        }
    }

    FolderItem the_map() const { return maps.Child("abc.map"); }
    FolderItem library_file() const { return work.Child("Library 1.lib"); }
    FolderItem created() const { return work.Child("out.qv"); }

    // Records far enough apart to be written one by one, the last beyond the map's end.
    std::string original = map_bytes("abc", 100000);
    std::vector<Record> spread{{64, 1, word_at(original, 64)},
                               {68, 2, word_at(original, 68)},
                               {40000, 3, word_at(original, 40000)},
                               {80000, 4, word_at(original, 80000)},
                               {120000, 5, 0}};
    std::string installed = [this] {
        std::string bytes = original;
        for (const Record& r : spread) {
            set_word(bytes, static_cast<std::size_t>(r.offset), r.new_value);
        }
        return bytes;
    }();
    std::string replacement = map_bytes("abc", 3000);

    // A section longer than one buffered read of the package, so that the package is read
    // again after its header: every other word of the map's first 80000 bytes.
    std::vector<Record> long_list = [this] {
        std::vector<Record> list;
        for (std::int32_t offset = 0; offset < 80000; offset += 8) {
            list.push_back({offset, offset + 1, word_at(original, offset)});
        }
        return list;
    }();
    std::string long_installed = [this] {
        std::string bytes = original;
        for (const Record& r : long_list) {
            set_word(bytes, static_cast<std::size_t>(r.offset), r.new_value);
        }
        return bytes;
    }();

    // Auxiliary files with a section each, written after one another and before the map.
    std::string aux_before = words({1, 2, 3, 4});
    std::string bitmaps_records = records({{4, 20, 2}});
    std::string sounds_records = records({{8, 30, 3}});
    void auxiliary_files(bool installed) const {
        map("bitmaps.map", installed ? with_word(aux_before, 4, 20) : aux_before);
        map("sounds.map", installed ? with_word(aux_before, 8, 30) : aux_before);
    }
    FolderItem package() const { return work.Child("p.qv"); }
};

// Runs an install or uninstall with the backups folder on a file system of its own.
std::optional<bool> on_separate_file_systems(const std::function<bool()>& operation) {
    platform::SimulateSeparateFileSystems(true);
    bool result = operation();
    platform::SimulateSeparateFileSystems(false);
    return result;
}

struct FaultCase {
    const char* name;
    std::function<void(FullDiskTest&)> arrange;
    // Runs the operation; its result, where it has one.
    std::function<std::optional<bool>(FullDiskTest&)> run;
    // Temporary files that a killed earlier run left; the next successful run clears them.
    std::vector<std::string> leftovers_of{};
    // For installs and uninstalls: with the disk staying full what was written may not all
    // be put back. The call then gives this result (the entry counts as installed), each
    // word of a file written in place is its old or its new one, and uninstalling once the
    // disk has room leaves the files as uninstalling after a successful call does.
    std::optional<bool> partly_result{};
};

const FaultCase cases[] = {
    {"install",
     [](FullDiskTest& t) {
         t.map("abc.map", t.original);
         t.file("p.qv", package_bytes({.main = records(t.spread)}));
     },
     [](FullDiskTest& t) { return Patch::apply(t.package(), t.maps); },
     {},
     true},
    {"uninstall",
     [](FullDiskTest& t) {
         t.map("abc.map", t.installed);
         t.file("p.qv", package_bytes({.main = records(t.spread)}));
     },
     [](FullDiskTest& t) { return Patch::unapply(t.package(), t.maps, true); },
     {},
     false},
    {"install of a long section",
     [](FullDiskTest& t) {
         t.map("abc.map", t.original);
         t.file("p.qv", package_bytes({.main = records(t.long_list)}));
     },
     [](FullDiskTest& t) { return Patch::apply(t.package(), t.maps); },
     {},
     true},
    {"uninstall of a long section",
     [](FullDiskTest& t) {
         t.map("abc.map", t.long_installed);
         t.file("p.qv", package_bytes({.main = records(t.long_list)}));
     },
     [](FullDiskTest& t) { return Patch::unapply(t.package(), t.maps, true); },
     {},
     false},
    {"install into a map with holes",
     [](FullDiskTest& t) {
         // A sparse file, as a map copied by some tools is: the record's word lies in a hole,
         // which a full disk has no block for.
         t.map("abc.map", t.original.substr(0, 4096));
         std::filesystem::resize_file(t.the_map().Path(), 1 << 20);
         t.file("p.qv", package_bytes({.main = records({{600000, 9, 0}})}));
     },
     [](FullDiskTest& t) { return Patch::apply(t.package(), t.maps); },
     {},
     true},
    {"install with auxiliary sections",
     [](FullDiskTest& t) {
         t.map("abc.map", t.original);
         t.auxiliary_files(false);
         t.file("p.qv", package_bytes({.main = records(t.spread),
                                       .bitmaps = t.bitmaps_records,
                                       .sounds = t.sounds_records}));
     },
     [](FullDiskTest& t) { return Patch::apply(t.package(), t.maps); },
     {},
     true},
    {"uninstall with auxiliary sections",
     [](FullDiskTest& t) {
         t.map("abc.map", t.installed);
         t.auxiliary_files(true);
         t.file("p.qv", package_bytes({.main = records(t.spread),
                                       .bitmaps = t.bitmaps_records,
                                       .sounds = t.sounds_records}));
     },
     [](FullDiskTest& t) { return Patch::unapply(t.package(), t.maps, true); },
     {},
     false},
    {"Replace install",
     [](FullDiskTest& t) {
         t.map("abc.map", t.original);
         t.file("p.qv", package_bytes({.patch_type = 1, .main = t.replacement}));
     },
     [](FullDiskTest& t) { return Patch::apply(t.package(), t.maps); },
     {"maps/abc.map", "app/Data/Backups/abc.map"}},
    {"Replace uninstall",
     [](FullDiskTest& t) {
         t.map("abc.map", t.replacement);
         writeFile(t.backup("abc.map"), t.original);
         t.file("p.qv", package_bytes({.patch_type = 1, .main = t.replacement}));
     },
     [](FullDiskTest& t) { return Patch::unapply(t.package(), t.maps, true); },
     {"maps/abc.map"}},
    {"Replace install, backups on another file system",
     [](FullDiskTest& t) {
         t.map("abc.map", t.original);
         t.file("p.qv", package_bytes({.patch_type = 1, .main = t.replacement}));
     },
     [](FullDiskTest& t) {
         return on_separate_file_systems([&] { return Patch::apply(t.package(), t.maps); });
     },
     {"maps/abc.map", "app/Data/Backups/abc.map"}},
    {"Replace uninstall, backups on another file system",
     [](FullDiskTest& t) {
         t.map("abc.map", t.replacement);
         writeFile(t.backup("abc.map"), t.original);
         t.file("p.qv", package_bytes({.patch_type = 1, .main = t.replacement}));
     },
     [](FullDiskTest& t) {
         return on_separate_file_systems([&] { return Patch::unapply(t.package(), t.maps, true); });
     },
     {"maps/abc.map"}},
    {"Replace install with an auxiliary section",
     [](FullDiskTest& t) {
         t.map("abc.map", t.original);
         t.auxiliary_files(false);
         t.file(
             "p.qv",
             package_bytes({.patch_type = 1, .main = t.replacement, .bitmaps = t.bitmaps_records}));
     },
     [](FullDiskTest& t) { return Patch::apply(t.package(), t.maps); },
     {"maps/abc.map", "app/Data/Backups/abc.map"},
     true},
    {"Replace uninstall with an auxiliary section",
     [](FullDiskTest& t) {
         t.map("abc.map", t.replacement);
         t.auxiliary_files(true);
         writeFile(t.backup("abc.map"), t.original);
         t.file(
             "p.qv",
             package_bytes({.patch_type = 1, .main = t.replacement, .bitmaps = t.bitmaps_records}));
     },
     [](FullDiskTest& t) { return Patch::unapply(t.package(), t.maps, true); },
     {"maps/abc.map"},
     false},
    {"library write",
     [](FullDiskTest& t) { writeFile(t.library_file(), "the old library text"); },
     [](FullDiskTest& t) {
         Library library;
         library.my_file = t.library_file();
         library.address = t.maps;
         library.patches.resize(3000);  // more text than one write takes
         for (patch_class& entry : library.patches) {
             entry.filename = "a package with a long name.qv";
         }
         return library.write();
     },
     {"work/Library 1.lib"}},
    {"package creation",
     [](FullDiskTest& t) {
         Patch::map_orig_f = t.file("orig.map", t.original);
         Patch::map_target_f = t.file("mod.map", t.replacement + t.original);
         Patch::replace_enum = 1;
         writeFile(t.created(), "an older package");
     },
     [](FullDiskTest& t) {
         Patch::create_patch(t.created());
         return std::nullopt;
     },
     {"work/out.qv"}},
    {"package creation with records",
     [](FullDiskTest& t) {
         Patch::map_orig_f = t.file("orig.map", t.original);
         Patch::map_target_f = t.file("mod.map", t.installed);
         Patch::bitmaps = true;
         Patch::bitmap_orig_f = t.file("bitmaps.map", words({1, 2}));
         Patch::bitmap_target_f = t.file("bitmaps-mod.map", words({1, 3}));
         writeFile(t.created(), "an older package");
     },
     [](FullDiskTest& t) {
         Patch::create_patch(t.created());
         return std::nullopt;
     },
     {"work/out.qv"}},
};

// Each unit of `now` (a word, or a byte where a write may stop inside a word) is the one
// of `before` or of `done` at that place.
void expect_each_unit_old_or_new(const std::string& now, const std::string& before,
                                 const std::string& done, std::size_t unit) {
    ASSERT_EQ(now.size(), before.size());
    for (std::size_t at = 0; at + unit <= now.size(); at += unit) {
        std::string_view part = std::string_view(now).substr(at, unit);
        EXPECT_TRUE(part == std::string_view(before).substr(at, unit) ||
                    part == std::string_view(done).substr(at, unit))
            << "at " << at;
    }
}

TEST_F(FullDiskTest, EveryWriteFailingInTurnChangesNothingAndShowsOneAlert) {
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_folders();
        c.arrange(*this);
        for (const std::string& target : c.leftovers_of) {
            writeFile(FolderItem(platform::AtomicFile::TemporaryFor(temp.child(target).Path())),
                      "left by a killed run");
        }
        platform::SimulateFullDisk(0, false);
        std::optional<bool> succeeded = c.run(*this);
        std::int64_t writes = platform::WritesCounted();
        ASSERT_GT(writes, 0);
        EXPECT_NE(succeeded, false);
        const Files done = files();
        for (const auto& [name, bytes] : done) {
            EXPECT_EQ(name.find(".partial"), std::string::npos) << name << " was not cleared";
        }
        // What the files hold once the patch is uninstalled after a successful call.
        if (c.partly_result == true) {
            EXPECT_TRUE(Patch::unapply(package(), maps, false));
        }
        const Files uninstalled = files();

        for (auto [lasting, cut_short] : {std::pair{false, false}, std::pair{true, false},
                                          std::pair{false, true}, std::pair{true, true}}) {
            for (std::int64_t n = 1; n <= writes; ++n) {
                SCOPED_TRACE(::testing::Message()
                             << "write " << n << (cut_short ? " cut short" : "")
                             << (lasting ? ", disk stays full" : ""));
                clear_folders();
                c.arrange(*this);
                Files expected = files();
                dialogs.clear();
                if (cut_short) {
                    // The n-th write-like call does half its work before the disk is full.
                    platform::ClearInjectedFaults();
                    platform::InjectFault({platform::WriteLikeCalls, n, ENOSPC, lasting, true});
                } else {
                    platform::SimulateFullDisk(n, lasting);
                }
                std::optional<bool> result = c.run(*this);
                platform::ClearInjectedFaults();

                auto shown = dialogs.shown();
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].kind, Kind::Alert);
                // The system's reason follows the alert's own line.
                const std::string& explanation = shown[0].alert.Explanation;
                const std::string reason = "\nNo space left on device";
                EXPECT_EQ(explanation.substr(explanation.find('\n'), reason.size()), reason)
                    << explanation;
                Files now = files();
                if (shown[0].alert.Explanation.find("partly patched") == std::string::npos) {
                    EXPECT_NE(result, true);
                    EXPECT_TRUE(now == expected);
                    continue;
                }
                // Only bytes that were written can stay changed: a first write that failed
                // before it wrote anything leaves nothing to take back.
                ASSERT_TRUE(lasting && c.partly_result && (n > 1 || cut_short));
                EXPECT_EQ(result, c.partly_result);
                for (const char* name : {"maps/abc.map", "maps/bitmaps.map", "maps/sounds.map"}) {
                    if (expected.contains(name) && now[name] != expected[name]) {
                        expect_each_unit_old_or_new(now[name], expected[name], done.at(name),
                                                    cut_short ? 1 : 4);
                    }
                }
                EXPECT_TRUE(Patch::unapply(package(), maps, false));
                EXPECT_TRUE(files() == uninstalled);
            }
        }
    }
}

// A read or an fsync that fails, in turn at each point of each case, once or from then on:
// a failed read of the package, a map or an auxiliary file fails the call, which takes
// back what it wrote and says why; so does an fsync, but for those of a folder after its
// names are made, which the call goes on from.
TEST_F(FullDiskTest, EveryReadAndSyncFailingInTurnFailsTheCallAndChangesNothing) {
    struct Fault {
        const char* name;
        platform::SystemCall call;
        bool partly;
    };
    const Fault faults[] = {{"read", platform::SystemCall::Read, false},
                            {"short read", platform::SystemCall::Read, true},
                            {"fsync", platform::SystemCall::Sync, false}};
    for (const FaultCase& c : cases) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << fault.name);
            clear_folders();
            c.arrange(*this);
            platform::ClearInjectedFaults();
            const std::optional<bool> succeeded = c.run(*this);
            const std::int64_t calls = platform::CallsCounted(fault.call);
            const Files done = files();
            for (bool lasting : {false, true}) {
                for (std::int64_t n = 1; n <= calls; ++n) {
                    SCOPED_TRACE(::testing::Message()
                                 << "call " << n << (lasting ? ", lasting" : ""));
                    clear_folders();
                    c.arrange(*this);
                    const Files expected = files();
                    dialogs.clear();
                    platform::ClearInjectedFaults();
                    platform::InjectFault({fault.call, n, EIO, lasting, fault.partly});
                    const std::optional<bool> result = c.run(*this);
                    platform::ClearInjectedFaults();

                    const std::vector<std::string> texts = dialogs.texts();
                    if (fault.call == platform::SystemCall::Sync &&
                        (texts.empty() ||
                         texts == std::vector<std::string>{"Patch Created Succesfully"} ||
                         texts.back().starts_with("Patch "))) {
                        EXPECT_EQ(result, succeeded) << "a folder that cannot be synced";
                        EXPECT_TRUE(files() == done);
                        continue;
                    }
                    ASSERT_EQ(texts.size(), 1u);
                    EXPECT_EQ(dialogs.shown()[0].kind, Kind::Alert);
                    EXPECT_NE(result, true);
                    EXPECT_TRUE(texts[0].ends_with("\nInput/output error")) << texts[0];
                    if (fault.call == platform::SystemCall::Read) {
                        EXPECT_TRUE(texts[0].starts_with("Could not read the file: ") ||
                                    texts[0].starts_with("Could not back up the map") ||
                                    texts[0].starts_with("Could not restore the backup"))
                            << texts[0];
                    }
                    EXPECT_TRUE(files() == expected);
                }
            }
        }
    }
}

// Reading the offsets of a package fails as soon as any read of it does: the offsets are
// then unknown. A package that cannot be opened has none.
TEST_F(FullDiskTest, ReturnOffsetsFailsWhenAReadDoes) {
    const FolderItem patch =
        file("p.qv", package_bytes({.main = records(spread), .sounds = records(long_list)}));
    platform::ClearInjectedFaults();
    ASSERT_TRUE(Patch::return_offsets(patch, ChangedFile::Sounds));
    const std::int64_t reads = platform::CallsCounted(platform::SystemCall::Read);
    ASSERT_GT(reads, 0);
    for (std::int64_t n = 1; n <= reads; ++n) {
        SCOPED_TRACE(n);
        platform::ClearInjectedFaults();
        platform::InjectFault({platform::SystemCall::Read, n, EIO});
        const Made<std::vector<std::int32_t>> offsets =
            Patch::return_offsets(patch, ChangedFile::Sounds);
        platform::ClearInjectedFaults();
        ASSERT_FALSE(offsets);
        EXPECT_EQ(offsets.status().what(), Status::Failed::Read);
        EXPECT_EQ(offsets.status().file(), patch);
        EXPECT_EQ(offsets.status().error(), EIO);
    }
    platform::InjectFault({platform::SystemCall::Open, 1, EACCES});
    const Made<std::vector<std::int32_t>> unopened =
        Patch::return_offsets(patch, ChangedFile::Sounds);
    platform::ClearInjectedFaults();
    ASSERT_TRUE(unopened);
    EXPECT_TRUE(unopened->empty());
    EXPECT_TRUE(dialogs.texts().empty());
}

// A write that fails is named; when taking the call back fails too, the alert says that
// the files are partly patched, and the entry counts as installed either way.
TEST_F(FullDiskTest, AlertsNameTheFileAndSayWhenItCouldNotBeTakenBack) {
    map("abc.map", original);
    auxiliary_files(false);
    FolderItem patch = file("p.qv", package_bytes({.main = records(spread),
                                                   .bitmaps = bitmaps_records,
                                                   .sounds = sounds_records}));
    const std::string sounds_failed =
        "Could not write into the file: " + maps.Child("sounds.map").AbsolutePath() +
        "\nNo space left on device";
    const std::string partly =
        "\nThe files could not all be changed back either, so they are now partly patched. ";
    // The writes in turn: bitmaps.map, sounds.map, then the map.
    auto run = [&](std::int64_t failing, bool lasting, bool install) {
        dialogs.clear();
        platform::SimulateFullDisk(failing, lasting);
        bool result = install ? Patch::apply(patch, maps) : Patch::unapply(patch, maps, true);
        platform::SimulateFullDisk(0, false);
        return result;
    };

    EXPECT_FALSE(run(2, false, true));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{sounds_failed});

    EXPECT_TRUE(run(2, true, true));
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{sounds_failed + partly +
                                       "The patch counts as installed: uninstall it once the "
                                       "disk has room to put them right."});

    EXPECT_TRUE(run(0, false, true));
    EXPECT_FALSE(run(2, true, false));
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{sounds_failed + partly +
                                       "The patch still counts as installed: uninstall it again "
                                       "once the disk has room to put them right."});
}

// Taking a call back cuts a file only when it grew: a truncation to the length a file has
// changes nothing, and on a full copy-on-write disk it may fail. One that grew and cannot
// be cut back stays changed.
TEST_F(FullDiskTest, TakingBackCutsOnlyAFileThatGrew) {
    for (bool grows : {false, true}) {
        SCOPED_TRACE(grows ? "a record beyond the end" : "records inside the map");
        dialogs.clear();
        map("abc.map", original);
        FolderItem patch =
            file("p.qv", package_bytes({.main = records({{64, 1, word_at(original, 64)},
                                                         {80000, 2, word_at(original, 80000)},
                                                         {grows ? 120000 : 40000, 3, 0}})}));
        // The third run's write fails; every truncation would.
        platform::SimulateFullDisk(grows ? 4 : 3, false);
        platform::InjectFault({platform::SystemCall::Truncate, 1, ENOSPC, true});
        bool result = Patch::apply(patch, maps);
        const std::int64_t truncations = platform::CallsCounted(platform::SystemCall::Truncate);
        platform::ClearInjectedFaults();

        EXPECT_EQ(result, grows);
        EXPECT_EQ(truncations, grows ? 1 : 0);
        ASSERT_EQ(dialogs.texts().size(), 1u);
        EXPECT_EQ(dialogs.texts()[0].find("partly patched") != std::string::npos, grows);
        if (!grows) {
            EXPECT_TRUE(readFile(the_map()) == original);
        }
    }
}

// A section too long to be written in one turn: a failure in the last turn also takes
// back the earlier ones, also where both wrote the same words.
TEST_F(FullDiskTest, FailureInALaterTurnOfALongSectionTakesAllBack) {
    constexpr std::int32_t map_size = 1 << 20;
    std::vector<Record> list;
    for (std::int32_t i = 0; i < 2500000; ++i) {  // each word written nine or ten times
        list.push_back({i * 4 % map_size, i, 0});
    }
    std::string before = map_bytes("abc", map_size);
    std::string after = before;
    for (const Record& r : list) {
        set_word(after, static_cast<std::size_t>(r.offset), r.new_value);
    }
    map("abc.map", before);
    FolderItem patch = file("p.qv", package_bytes({.main = records(list)}));
    platform::SimulateFullDisk(0, false);
    ASSERT_TRUE(Patch::apply(patch, maps));
    std::int64_t writes = platform::WritesCounted();
    ASSERT_TRUE(readFile(the_map()) == after);

    map("abc.map", before);
    platform::SimulateFullDisk(writes, false);
    EXPECT_FALSE(Patch::apply(patch, maps));
    EXPECT_TRUE(readFile(the_map()) == before);
}

// Every word of a map written in several batches, with overlapping records (in one batch
// and across two) and records past the map's end. Only what the package cannot give back
// is kept for taking a call back, and the rest comes from the package again.
struct DenseCase {
    std::string before;
    std::vector<Record> list;
    std::string installed, uninstalled;
};

DenseCase dense_case(std::size_t words, bool overlapping) {
    DenseCase c;
    c.before = map_bytes("abc", words * 4);
    for (std::size_t i = 0; i < words; ++i) {
        auto offset = static_cast<std::int32_t>(i * 4);
        c.list.push_back(
            {offset, static_cast<std::int32_t>(i * 2654435761u), word_at(c.before, offset)});
    }
    if (overlapping) {
        // In the second batch (of 262,144 records): one over two words of the first batch,
        // and one off the grid over two words of its own batch; then three past the end,
        // with gaps.
        constexpr std::size_t second = 262'144 + 1000;
        c.list.insert(c.list.begin() + second, Record{6, 0x11111111, 0});
        c.list.insert(c.list.begin() + second + 10,
                      Record{static_cast<std::int32_t>((second + 8) * 4 + 2), 0x22222222, 0});
        for (std::int32_t k = 0; k < 3; ++k) {
            c.list.push_back({static_cast<std::int32_t>(words * 4) + 4096 * k, k + 1, 0});
        }
    }
    c.installed = c.before;
    for (const Record& r : c.list) {
        set_word(c.installed, static_cast<std::size_t>(r.offset), r.new_value);
    }
    c.uninstalled = c.installed;
    for (const Record& r : c.list) {
        set_word(c.uninstalled, static_cast<std::size_t>(r.offset), r.old_value);
    }
    return c;
}

// A dense install or uninstall whose write fails half-way, at once or cut short, leaves
// the map byte for byte as before: a section that is kept whole, and one too large to
// keep, whose records are read again.
TEST_F(FullDiskTest, ADenseCallFailingHalfWayIsTakenBackByteForByte) {
    for (std::size_t words : {std::size_t{600'000}, std::size_t{1'500'000}}) {
        const DenseCase c = dense_case(words, true);
        const FolderItem patch = file("p.qv", package_bytes({.main = records(c.list)}));
        for (bool install : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << words << " words, " << (install ? "install" : "uninstall"));
            const std::string& start = install ? c.before : c.installed;
            auto run = [&] {
                return install ? Patch::apply(patch, maps) : Patch::unapply(patch, maps, false);
            };
            map("abc.map", start);
            platform::SimulateFullDisk(0, false);
            ASSERT_TRUE(run());
            const std::int64_t writes = platform::WritesCounted();
            ASSERT_TRUE(readFile(the_map()) == (install ? c.installed : c.uninstalled));
            ASSERT_GE(writes, 4);
            for (bool cut_short : {false, true}) {
                SCOPED_TRACE(cut_short ? "cut short" : "failing at once");
                map("abc.map", start);
                dialogs.clear();
                platform::ClearInjectedFaults();
                platform::InjectFault(
                    {platform::WriteLikeCalls, writes / 2, ENOSPC, false, cut_short});
                EXPECT_FALSE(run());
                platform::ClearInjectedFaults();
                EXPECT_TRUE(readFile(the_map()) == start);
                ASSERT_EQ(dialogs.texts().size(), 1u);
                EXPECT_EQ(dialogs.texts()[0].find("partly patched"), std::string::npos);
            }
        }
    }
}

// Taking back a section too large to keep reads it again; when the package can no longer
// be read, the alert says that the map is partly patched, each word holds its old or its
// new value, and uninstalling puts it right.
TEST_F(FullDiskTest, ATakeBackThatCannotReadThePackageLeavesItPartlyPatched) {
    const DenseCase c = dense_case(1'500'000, false);
    const FolderItem patch = file("p.qv", package_bytes({.main = records(c.list)}));
    map("abc.map", c.before);
    platform::SimulateFullDisk(0, false);
    ASSERT_TRUE(Patch::apply(patch, maps));
    const std::int64_t writes = platform::WritesCounted();
    // The reads of a call whose write fails half-way, taking it back included.
    map("abc.map", c.before);
    platform::SimulateFullDisk(writes / 2, false);
    ASSERT_FALSE(Patch::apply(patch, maps));
    const std::int64_t reads = platform::CallsCounted(platform::SystemCall::Read);

    bool partly = false;
    for (std::int64_t n = 1; n <= reads; ++n) {
        SCOPED_TRACE(::testing::Message() << "reads fail from read " << n);
        map("abc.map", c.before);
        dialogs.clear();
        platform::SimulateFullDisk(writes / 2, false);
        platform::InjectFault({platform::SystemCall::Read, n, EIO, true});
        const bool result = Patch::apply(patch, maps);
        platform::ClearInjectedFaults();
        ASSERT_EQ(dialogs.texts().size(), 1u);
        if (dialogs.texts()[0].find("partly patched") == std::string::npos) {
            EXPECT_FALSE(result);
            EXPECT_TRUE(readFile(the_map()) == c.before);
            continue;
        }
        partly = true;
        EXPECT_TRUE(result);
        expect_each_unit_old_or_new(readFile(the_map()), c.before, c.installed, 4);
        EXPECT_TRUE(Patch::unapply(patch, maps, false));
        EXPECT_TRUE(readFile(the_map()) == c.before);
    }
    EXPECT_TRUE(partly);
}

// A failed write into the last file written takes back every section before it.
TEST_F(FullDiskTest, FailedWriteTakesEverySectionBack) {
    map("abc.map", original);
    FolderItem bitmaps = map("bitmaps.map", words({1, 2}));
    FolderItem sounds = map("sounds.map", words({3}));
    FolderItem patch = file("p.qv", package_bytes({.main = records({{0, 7, 0}}),
                                                   .bitmaps = records({{4, 9, 2}}),
                                                   .sounds = records({{0, 8, 3}})}));
    platform::SimulateFullDisk(3, false);
    EXPECT_FALSE(Patch::apply(patch, maps));
    EXPECT_TRUE(readFile(the_map()) == original);
    EXPECT_EQ(readFile(bitmaps), words({1, 2}));
    EXPECT_EQ(readFile(sounds), words({3}));
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"Could not write into the file: " +
                                       the_map().AbsolutePath() + "\nNo space left on device"});
}

}  // namespace
}  // namespace patch_testing
