// Every operation that writes, with the disk full at each of its writes in turn.
#include <filesystem>
#include <functional>
#include <map>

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
    ~FullDiskTest() override { platform::SimulateFullDisk(0, false); }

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
    // What uninstalling leaves: the map keeps the length the records gave it.
    std::string uninstalled = original + std::string(120004 - original.size(), '\0');
    std::string replacement = map_bytes("abc", 3000);
};

struct FaultCase {
    const char* name;
    std::function<void(FullDiskTest&)> arrange;
    // Runs the operation; its result, where it has one.
    std::function<std::optional<bool>(FullDiskTest&)> run;
    // Temporary files that a killed earlier run left; the next successful run clears them.
    std::vector<std::string> leftovers_of{};
    // For record writes: with the disk staying full the words cannot all be put back, so
    // each may be old or new, and this later operation restores the map.
    std::function<void(FullDiskTest&)> later_uninstall{};
};

const FaultCase cases[] = {
    {"install",
     [](FullDiskTest& t) {
         t.map("abc.map", t.original);
         t.file("p.qv", package_bytes({.main = records(t.spread)}));
     },
     [](FullDiskTest& t) { return Patch::apply(t.work.Child("p.qv"), t.maps); },
     {},
     [](FullDiskTest& t) { EXPECT_TRUE(Patch::unapply(t.work.Child("p.qv"), t.maps, false)); }},
    {"uninstall",
     [](FullDiskTest& t) {
         t.map("abc.map", t.installed);
         t.file("p.qv", package_bytes({.main = records(t.spread)}));
     },
     [](FullDiskTest& t) { return Patch::unapply(t.work.Child("p.qv"), t.maps, true); },
     {},
     [](FullDiskTest& t) { EXPECT_TRUE(Patch::unapply(t.work.Child("p.qv"), t.maps, false)); }},
    {"Replace install",
     [](FullDiskTest& t) {
         t.map("abc.map", t.original);
         t.file("p.qv", package_bytes({.patch_type = 1, .main = t.replacement}));
     },
     [](FullDiskTest& t) { return Patch::apply(t.work.Child("p.qv"), t.maps); },
     {"maps/abc.map", "app/Data/Backups/abc.map"}},
    {"Replace uninstall",
     [](FullDiskTest& t) {
         t.map("abc.map", t.replacement);
         writeFile(t.backup("abc.map"), t.original);
         t.file("p.qv", package_bytes({.patch_type = 1, .main = t.replacement}));
     },
     [](FullDiskTest& t) { return Patch::unapply(t.work.Child("p.qv"), t.maps, true); },
     {"maps/abc.map"}},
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

// Each word of `now` is the word of `before` or of `done` at that place.
void expect_each_word_old_or_new(const std::string& now, const std::string& before,
                                 const std::string& done) {
    ASSERT_EQ(now.size(), before.size());
    for (std::size_t at = 0; at + 4 <= now.size(); at += 4) {
        std::int32_t word = word_at(now, at);
        EXPECT_TRUE(word == word_at(before, at) || word == word_at(done, at)) << "at " << at;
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

        for (bool lasting : {false, true}) {
            for (std::int64_t n = 1; n <= writes; ++n) {
                SCOPED_TRACE(::testing::Message()
                             << "write " << n << (lasting ? ", disk stays full" : ""));
                clear_folders();
                c.arrange(*this);
                Files expected = files();
                dialogs.clear();
                platform::SimulateFullDisk(n, lasting);
                std::optional<bool> result = c.run(*this);
                platform::SimulateFullDisk(0, false);

                EXPECT_NE(result, true);
                auto shown = dialogs.shown();
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].kind, Kind::Alert);
                Files now = files();
                if (lasting && c.later_uninstall && now != expected) {
                    std::string map_name = "maps/abc.map";
                    expect_each_word_old_or_new(now[map_name], expected[map_name],
                                                done.at(map_name));
                    now.erase(map_name);
                    expected.erase(map_name);
                    EXPECT_EQ(now, expected);
                    c.later_uninstall(*this);
                    EXPECT_TRUE(readFile(the_map()) == uninstalled);
                } else {
                    EXPECT_TRUE(now == expected);
                }
            }
        }
    }
}

TEST_F(FullDiskTest, RecordWritesShowTheAlertThatNamesTheFile) {
    map("abc.map", original);
    FolderItem patch = file("p.qv", package_bytes({.main = records(spread)}));
    platform::SimulateFullDisk(3, true);
    EXPECT_FALSE(Patch::apply(patch, maps));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Could not write into the file: " +
                                                        the_map().AbsolutePath()});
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

// An auxiliary file that cannot be written is put back and stops the later sections, as
// one that cannot be opened does; the map's section stays installed.
TEST_F(FullDiskTest, FailedAuxiliaryWriteKeepsTheMainSection) {
    map("abc.map", original);
    FolderItem bitmaps = map("bitmaps.map", words({1, 2}));
    FolderItem sounds = map("sounds.map", words({3}));
    FolderItem patch = file("p.qv", package_bytes({.main = records({{0, 7, 0}}),
                                                   .bitmaps = records({{4, 9, 2}}),
                                                   .sounds = records({{0, 8, 3}})}));
    platform::SimulateFullDisk(2, false);
    EXPECT_TRUE(Patch::apply(patch, maps));
    EXPECT_EQ(word_at(readFile(the_map()), 0), 7);
    EXPECT_EQ(readFile(bitmaps), words({1, 2}));
    EXPECT_EQ(readFile(sounds), words({3}));
    EXPECT_EQ(dialogs.texts(),
              std::vector<std::string>{"Could not write into the file: " + bitmaps.AbsolutePath()});
}

}  // namespace
}  // namespace patch_testing
