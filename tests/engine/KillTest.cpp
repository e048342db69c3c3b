// A program killed at any system call of a "Replace" install or uninstall, or of the
// library write that records it: the next press of the button that the library then
// offers brings the entry and the files into step, and loses nothing.
#include <filesystem>
#include <set>

#include "engine/Library.h"
#include "platform/files/PosixIo.h"
#include "tests/engine/PatchFixture.h"
#include "tests/support/Fork.h"

namespace patch_testing {
namespace {

const char* const Installed = "Patch installed successfully";
const char* const Uninstalled = "Patch uninstalled successfully";

class KillTest : public PatchTest {
public:
    ~KillTest() override { platform::SimulateSeparateFileSystems(false); }

    // The files as they are before the call: the map and bitmaps.map unmodded, or the
    // package installed with its backup, and the library saying which.
    void arrange(bool installed) {
        for (const FolderItem& folder : {maps, *backup("x").Parent()}) {
            std::filesystem::remove_all(folder.Path());
            std::filesystem::create_directories(folder.Path());
        }
        map("abc.map", original);
        map("bitmaps.map", bitmaps_before);
        if (installed) {
            EXPECT_TRUE(Patch::apply(package, maps));
        }
        Library library;
        library.my_file = library_file;
        library.address = maps;
        library.patches.push_back({"p.qv", installed, "", "abc"});
        EXPECT_TRUE(library.write());
        dialogs.clear();
    }

    Library loaded() const {
        Library library;
        EXPECT_TRUE(library.load(library_file));
        EXPECT_EQ(library.patches.size(), 1u);
        return library;
    }

    // What the Install/Uninstall button does for the library's one entry: the engine's
    // call, which has the entry's new state saved before it shows its message.
    bool press(Library& library) const {
        patch_class& entry = library.patches.at(0);
        const bool installing = !entry.applied;
        const auto record = [&](bool done) {
            if (done) {
                entry.applied = installing;
            }
            static_cast<void>(library.write());
        };
        return installing ? Patch::apply(package, maps, record)
                          : Patch::unapply(package, maps, true, record);
    }

    // The library and the files agree: installed, or as before any install.
    void expect_in_step() const {
        const bool installed = loaded().patches.at(0).applied;
        SCOPED_TRACE(installed ? "installed" : "not installed");
        EXPECT_EQ(readFile(maps.Child("abc.map")), installed ? replacement : original);
        EXPECT_EQ(readFile(maps.Child("bitmaps.map")), installed ? bitmaps_after : bitmaps_before);
        EXPECT_EQ(backup("abc.map").Exists(), installed);
        if (installed) {
            EXPECT_EQ(readFile(backup("abc.map")), original);
        }
    }

    static std::set<std::string> names_in(const FolderItem& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::string original = map_bytes("abc", 5000);
    std::string replacement = map_bytes("abc", 7000);
    std::string bitmaps_before = words({1, 2, 3});
    std::string bitmaps_after = words({1, 9, 3});
    FolderItem library_folder = temp.makeFolder("app/Data/Library");
    FolderItem library_file = library_folder.Child("Library 1.lib");
    FolderItem package = [this] {
        FolderItem made = library_folder.Child("p.qv");
        writeFile(
            made,
            package_bytes({.patch_type = 1, .main = replacement, .bitmaps = records({{4, 9, 2}})}));
        return made;
    }();
};

TEST_F(KillTest, TheNextPressAfterAKillAnywhereBringsEntryAndFilesIntoStep) {
    if (!testing_support::CanFork) {
        GTEST_SKIP() << "fork does not mix with ThreadSanitizer";
    }
    for (bool installed : {false, true}) {
        for (bool separate : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << (installed ? "uninstall" : "install")
                         << (separate ? ", backups on another file system" : ""));
            platform::SimulateSeparateFileSystems(separate);
            arrange(installed);
            Library counting = loaded();
            platform::ClearInjectedFaults();
            ASSERT_TRUE(press(counting));
            const std::int64_t calls = platform::CallsCounted(platform::AllCalls);

            for (std::int64_t n = 1; n <= calls; ++n) {
                SCOPED_TRACE(::testing::Message() << "killed at call " << n << " of " << calls);
                arrange(installed);
                testing_support::Child child([&] {
                    Library library = loaded();
                    platform::KillAtCall(n);
                    static_cast<void>(press(library));
                    return 0;
                });
                ASSERT_EQ(child.Wait(), platform::KilledAtCall);

                Library library = loaded();
                const bool was_installed = library.patches.at(0).applied;
                EXPECT_TRUE(press(library));
                EXPECT_EQ(dialogs.texts(),
                          std::vector<std::string>{was_installed ? Uninstalled : Installed});
                expect_in_step();
                if (loaded().patches.at(0).applied) {
                    Library installed_now = loaded();
                    EXPECT_TRUE(press(installed_now));
                    expect_in_step();
                }
                EXPECT_EQ(readFile(maps.Child("abc.map")), original);
                EXPECT_EQ(names_in(maps), (std::set<std::string>{"abc.map", "bitmaps.map"}));
                EXPECT_EQ(names_in(*backup("x").Parent()), std::set<std::string>{});
                EXPECT_EQ(names_in(library_folder),
                          (std::set<std::string>{"Library 1.lib", "p.qv"}));
                dialogs.clear();
            }
        }
    }
}

}  // namespace
}  // namespace patch_testing
