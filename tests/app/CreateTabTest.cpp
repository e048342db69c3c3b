/*
 * Drives the real main window through its "Create" tab and compares what the window shows with
 * what the static creation state of Patch holds. File and save dialogs are answered from a queue
 * filled beforehand, and the chosen files live in a temporary folder. Panels, stored choices and
 * the form are rendered as short strings, so one comparison covers many fields and a failure shows
 * the whole state. Patch creation runs on the window's worker thread, so a test has to wait for it
 * before reading results, or hold it at its start to look at the form during a run. The state in
 * Patch outlives a window, so the fixture clears it before and after each test.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

#include "app/App.h"
#include "app/DescriptionControl.h"
#include "app/ExtraControl.h"
#include "app/MainWindow.h"
#include "engine/Patch.h"
#include "platform/dialogs/ScriptedDialogService.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Decorations.h"
#include "platform/ui/EditField.h"
#include "platform/ui/Panels.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StaticText.h"
#include "platform/ui/Thread.h"
#include "tests/engine/PatchFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::FolderItem;
using testing_support::readFile;
using testing_support::writeFile;
using Kind = platform::ScriptedDialogService::Kind;

// Compared whole with the dialog text, so a change of wording in the program has to be made here
// too.
constexpr const char* MissingMaps =
    "You need to have a modded map and an original version of that map to create a patch";

// Points the program's folder elsewhere while it lives.
class ApplicationFolderAt {
public:
    // The folder in use was already saved when this body runs, because the initializer of
    // previous_ is evaluated first. Moving the saving below the call would save the new folder,
    // and the destructor would then restore nothing.
    explicit ApplicationFolderAt(const FolderItem& folder) {
        platform::SetApplicationFolder(folder);
    }
    ~ApplicationFolderAt() { platform::SetApplicationFolder(previous_); }

private:
    FolderItem previous_ = platform::ApplicationFolder();
};

// These are static members, so a pair or flag left by one test would turn up in the next test's
// panels. It also serves between two runs inside one test.
void resetCreationState() {
    Patch::release_creation_state();
    Patch::replace_enum = 0;
    Patch::bitmaps = Patch::sounds = Patch::ui = Patch::description = false;
}

// The main window with a worker that can be held at its start, and a count of the
// form's resets (each one ends by opening a panel through the "Extra:" pop-up).
class HeldMain : public quarvelt::main {
public:
    // Read on the worker thread, so set it before pushing "Create": starting the thread then makes
    // the value visible there. It stays set until a test clears it, and each held run needs its
    // own release.
    bool hold = false;
    std::function<void()> runBody;  // in place of the real creation, when set
    // Two permits can be outstanding at once: the one a test gives and the one the destructor adds
    // if the worker is still running. Releasing beyond the maximum would be undefined behaviour.
    std::counting_semaphore<2> released{0};
    // Counts every change of the pop-up, also those a test makes itself by choosing a row. Take
    // the value before an action and compare the difference, not the total.
    int panelSwitches = 0;

    // A test that failed while the worker was held must not hang at the end.
    ~HeldMain() override {
        // Only a running worker can be blocked in acquire. If it was not held, the spare permit
        // does no harm, since the semaphore goes away with the window.
        if (patch_thread->Running())
            released.release();
        // The worker uses the semaphore and runBody of this class, so it has to finish while they
        // still exist. They are destroyed after this body and before the base class, so waiting in
        // the base destructor would be too late.
        patch_thread->Wait();
    }

    // Runs on the worker thread. While held it stops before any creation work, so a test can
    // examine the form at leisure without racing the run. An exception from runBody is not caught
    // here and passes on to the caller.
    void patch_thread_Run() override {
        if (hold)
            released.acquire();
        if (runBody)
            runBody();
        else
            main::patch_thread_Run();
    }
    void extra_popup_Change() override {
        ++panelSwitches;
        main::extra_popup_Change();
    }
};

// The steps of the table below reach into it, so everything is public.
class CreateTabTest : public testing::Test {
public:
    // The members are built before this body runs, so the window already exists when the state is
    // cleared. Tests choose the tab afterwards and so begin with empty state.
    CreateTabTest() { resetCreationState(); }
    ~CreateTabTest() override { resetCreationState(); }

    // Names a path and creates nothing. Tests that only look at the choices shown use such paths,
    // while those that create a package need the overload that writes bytes.
    FolderItem file(const std::string& name) const { return temp.child(name); }
    FolderItem file(const std::string& name, const std::string& bytes) const {
        writeFile(file(name), bytes);
        return file(name);
    }

    // Going to the Info page first makes the second assignment a real change of page even when
    // "Create" is already open. Tests use this both to open the tab and to reset it.
    void chooseCreateTab() {
        window.TabPanel1->SetValue(quarvelt::main::InfoPage);
        window.TabPanel1->SetValue(quarvelt::main::CreatePage);
    }
    // This accessor and the next dereference the window's pointer unchecked, so the matching kind
    // of panel must be open: an auxiliary one here, the description below.
    quarvelt::extra_control& extraPanel() const { return *window.controller_patch; }
    quarvelt::description_control& descriptionPanel() const {
        return *window.controller_description;
    }
    // Row 3 of the "Extra:" pop-up is the description, and any other value leads to the auxiliary
    // panel. With no row selected there is no open panel to ask, so choose a row first.
    platform::CheckBox& openCheck() const {
        return window.old_extra_pop == 3 ? *descriptionPanel().extra_enabled_check
                                         : *extraPanel().extra_enabled_check;
    }
    // The answer has to be queued before the push, because the dialog is asked for while the
    // button's action runs. An empty optional stands for a cancelled dialog.
    void pick(platform::PushButton* button, std::optional<FolderItem> chosen) {
        dialogs.QueueFile(std::move(chosen));
        button->Push();
    }
    // Shows two file dialogs, as pickPair does, which the tests that count dialogs include in
    // their totals.
    void pickMaps(const FolderItem& modded, const FolderItem& original) {
        pick(window.map_mod_push, modded);
        pick(window.map_orig_push, original);
    }
    // Fills whichever auxiliary panel is open, ticking it first. It does not work on the
    // description panel, which has no file buttons.
    void pickPair(const FolderItem& modded, const FolderItem& original) {
        openCheck().SetValue(true);
        pick(extraPanel().extra_mod_push, modded);
        pick(extraPanel().extra_orig_push, original);
    }
    // "Create" with `destination` chosen in the save dialog, up to the end of the run.
    void create(std::optional<FolderItem> destination) {
        // Also used where no run starts, after a cancelled or refused save, so waiting on an idle
        // thread has to return. Do not use it while the worker is held: it would wait for a
        // release that only the caller can give.
        dialogs.QueueFile(std::move(destination));
        window.patch_create->Push();
        window.patch_thread->Wait();
    }

    // A path in the temporary folder without the folder, to keep the table short.
    std::string shortPath(const std::string& path) const {
        // With the folder at /tmp/t, "/tmp/t/bm" becomes "bm", while "/typed.map" lies outside it
        // and stays whole. The slash in the prefix keeps a sibling such as /tmp/t2 from matching.
        const std::string prefix = temp.item().AbsolutePath() + "/";
        return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
    }
    // The dash sets a file that was not chosen apart from an empty text field, which appears as
    // two quotes.
    std::string name(const std::optional<FolderItem>& f) const {
        return f ? shortPath(f->AbsolutePath()) : "-";
    }
    std::string quoted(const std::string& text) const {
        return std::string("\"").append(shortPath(text)).append("\"");
    }

    // The embedded panel under its group box caption, with what it shows; for the
    // auxiliary panel also the window's pair.
    std::string panel() const {
        // Searches the window's controls instead of following its panel pointers, so a panel left
        // embedded after a switch is noticed. Two at once give "2 panels", which matches no
        // expected text.
        std::vector<std::string> shown;
        for (int i = 0; i < window.ControlCount(); ++i) {
            platform::Control* control = window.Control(i);
            const std::string caption = window.extra_group->Caption() + ": ";
            if (auto* extra = dynamic_cast<quarvelt::extra_control*>(control)) {
                // The fields and the window's files are printed separately because they can
                // differ: typing "/typed.map" changes the field but leaves the window's file at
                // "-".
                shown.push_back(caption + (extra->extra_enabled_check->Value() ? "ticked " : "") +
                                quoted(extra->extra_mod_edit->Text()) + " " +
                                quoted(extra->extra_orig_edit->Text()) + ", window " +
                                name(window.extra_mod_f) + " " + name(window.extra_orig_f));
            } else if (auto* text = dynamic_cast<quarvelt::description_control*>(control)) {
                shown.push_back(caption + (text->extra_enabled_check->Value() ? "ticked " : "") +
                                quoted(text->EditField1->Text()));
            }
        }
        if (shown.size() > 1)
            return std::to_string(shown.size()) + " panels";
        return shown.empty() ? "none" : shown.front();
    }

    // The auxiliary kinds and the description that hold anything.
    std::string stored() const {
        std::string text;
        // A kind is listed if its flag is set or either file is present, so files kept after
        // unticking still show, as in "bitmaps off bm bo". A kind with nothing is left out, and an
        // empty result means nothing is stored.
        const auto add = [&](const char* kind, bool flag, const auto& modded,
                             const auto& original) {
            if (flag || modded || original) {
                text += (text.empty() ? "" : "; ") + std::string(kind) + (flag ? " on " : " off ") +
                        name(modded) + " " + name(original);
            }
        };
        add("bitmaps", Patch::bitmaps, Patch::bitmap_target_f, Patch::bitmap_orig_f);
        add("sounds", Patch::sounds, Patch::sounds_target_f, Patch::sounds_orig_f);
        add("ui", Patch::ui, Patch::ui_target_f, Patch::ui_orig_f);
        // The flag alone is enough to list the description, so a ticked but empty one appears as
        // on with empty quotes and is not mistaken for none.
        if (Patch::description || !Patch::description_text.empty()) {
            text += (text.empty() ? "" : "; ") + std::string("description") +
                    (Patch::description ? " on " : " off ") + quoted(Patch::description_text);
        }
        return text;
    }

    // The maps, the patch type and the maps of the patch-creation state.
    std::string form() const {
        // Puts the three places a map choice lives side by side: the text field, the window's file
        // and the creation state. Picking fills the first two, and the state follows when "Create"
        // is pushed.
        return "maps " + quoted(window.map_mod_edit->Text()) + " " +
               quoted(window.map_orig_edit->Text()) + ", window " + name(window.map_mod_f) + " " +
               name(window.map_orig_f) + ", type " + window.patch_type_popup->Text() + ", state " +
               name(Patch::map_target_f) + " " + name(Patch::map_orig_f);
    }

    // Five controls of the form and the open panel's check box, six values in all, which the tests
    // compare with a vector of six equal flags. The check box is asked through its Qt widget,
    // because that also reports it disabled when the panel around it is.
    std::vector<bool> formEnabled() const {
        return {window.map_mod_push->Enabled(),     window.map_orig_push->Enabled(),
                window.patch_type_popup->Enabled(), window.extra_popup->Enabled(),
                window.patch_create->Enabled(),     openCheck().widget()->isEnabled()};
    }

    // The order matters: members are destroyed in reverse, so the window goes first, and with it
    // any worker still running, while the dialogs, the folder and the application object still
    // exist.
    quarvelt::App app;
    testing_support::TempFolder temp;
    platform::ScriptedDialogService dialogs;
    HeldMain window;
};

TEST_F(CreateTabTest, TheFirstChoiceOfTheTabFillsThePopUpsAndOpensTheBitmapsPanel) {
    chooseCreateTab();
    const auto rows = [](platform::PopupMenu* popup) {
        std::vector<std::string> texts;
        for (int row = 0; row < popup->ListCount(); ++row)
            texts.push_back(popup->List(row));
        return texts;
    };
    using Rows = std::vector<std::string>;
    EXPECT_EQ(rows(window.patch_type_popup), (Rows{"Patch", "Replace"}));
    EXPECT_EQ(window.patch_type_popup->ListIndex(), 0);
    EXPECT_EQ(rows(window.extra_popup),
              (Rows{"bitmaps.map", "sounds.map", "ui.map", "description"}));
    EXPECT_EQ(window.extra_popup->ListIndex(), 0);
    EXPECT_EQ(window.old_extra_pop, 0);
    EXPECT_EQ(panel(), "Bitmap Patch Data: \"\" \"\", window - -");
    EXPECT_EQ(extraPanel().parent, &window);
    // Mapped to the window's content, so the offsets of the group box and of the panel inside it
    // add up: 20 + 8 = 28 across and 157 + 20 = 177 down. A panel embedded in the wrong parent
    // would land elsewhere.
    EXPECT_EQ(extraPanel().widget()->mapTo(window.ContentWidget(), QPoint(0, 0)),
              QPoint(20 + 8, 157 + 20))
        << "inside the group box at 8, 20";
}

TEST_F(CreateTabTest, PanelsHaveTheirDesignValues) {
    struct Design {
        const char* name;
        int left, top, width, height;
        std::string shows;
    };
    // Compares by position, so the tables below must list the controls in the order the panel
    // holds them. The position of each control, its font, its state and what it shows are checked
    // together.
    const auto check = [](platform::ContainerControl& panel, const std::vector<Design>& designs) {
        EXPECT_EQ(panel.ControlCount(), static_cast<int>(designs.size()));
        // Bounded by both counts, so a control too many or too few is reported by the check above
        // without reading past the table.
        for (int i = 0; i < panel.ControlCount() && i < static_cast<int>(designs.size()); ++i) {
            const Design& design = designs[i];
            SCOPED_TRACE(design.name);
            auto* control = dynamic_cast<platform::RectControl*>(panel.Control(i));
            // A failed assertion leaves only this lambda, so the other panel is still checked.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->Name(), design.name);
            EXPECT_EQ(
                (std::vector{control->Left(), control->Top(), control->Width(), control->Height()}),
                (std::vector{design.left, design.top, design.width, design.height}));
            EXPECT_EQ(control->widget()->font().pixelSize(), 10);
            EXPECT_TRUE(control->Visible() && control->Enabled());
            // Stays empty for a control of some other class, which then matches no row of the
            // tables, so the class of each control is checked along with its text.
            std::string shows;
            if (auto* button = dynamic_cast<platform::PushButton*>(control))
                shows = "button " + button->Caption();
            else if (auto* check = dynamic_cast<platform::CheckBox*>(control))
                shows = "check " + check->Caption() + (check->Value() ? " ticked" : "");
            else if (auto* field = dynamic_cast<platform::EditField*>(control))
                shows = std::string(field->MultiLine() ? "multi-line" : "field") +
                        (field->ScrollBarVertical() ? " scrolling" : "") +
                        (field->ReadOnly() ? " read-only" : "") + " \"" + field->Text() + "\"";
            else if (auto* label = dynamic_cast<platform::StaticText*>(control))
                shows = "label " + label->Text();
            EXPECT_EQ(shows, design.shows);
        }
    };
    // Built on its own, outside a window, so it has its design position and no parent. Embedding
    // changes both, which the test of the first tab choice covers.
    quarvelt::extra_control extra;
    EXPECT_EQ((std::vector{extra.Left(), extra.Top(), extra.Width(), extra.Height()}),
              (std::vector{32, 32, 340, 79}));
    EXPECT_EQ(extra.parent, nullptr);
    check(extra, {{"extra_orig_push", 280, 61, 60, 18, "button Select"},
                  {"extra_mod_push", 280, 31, 60, 18, "button Select"},
                  {"extra_mod_edit", 62, 31, 206, 18, "field \"\""},
                  {"extra_orig_edit", 62, 61, 206, 18, "field \"\""},
                  {"StaticText1", 0, 61, 45, 17, "label Original:"},
                  {"StaticText2", 0, 32, 45, 17, "label Modded:"},
                  {"extra_enabled_check", 0, 0, 69, 20, "check Enabled"}});

    quarvelt::description_control description;
    EXPECT_EQ((std::vector{description.Left(), description.Top(), description.Width(),
                           description.Height()}),
              (std::vector{0, 0, 340, 79}));
    check(description, {{"EditField1", 0, 21, 340, 58, "multi-line scrolling \"\""},
                        {"extra_enabled_check", 0, 0, 69, 20, "check Enabled"}});
}

// The design draws the description field with its vertical scroll bar, also while
// there is nothing to scroll.
TEST_F(CreateTabTest, TheDescriptionFieldAlwaysShowsItsVerticalScrollBar) {
    // Qt reports a widget as visible only when the windows around it are shown, so without this
    // the vertical bar would count as hidden.
    window.Show();
    chooseCreateTab();
    window.extra_popup->SetListIndex(3);
    auto* area = qobject_cast<QPlainTextEdit*>(descriptionPanel().EditField1->widget());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
}

// Each picker is used twice, once with a file and once cancelled, which makes four dialogs. The
// state still reads "- -" at the end, because picking alone does not hand the maps to Patch.
TEST_F(CreateTabTest, PickersAskForAHaloMapAndKeepTheirChoiceWhenCancelled) {
    chooseCreateTab();
    pick(window.map_mod_push, file("mod.map"));
    pick(window.map_mod_push, std::nullopt);
    pick(extraPanel().extra_orig_push, file("bo.map"));
    pick(extraPanel().extra_orig_push, std::nullopt);
    for (const auto& shown : dialogs.shown()) {
        EXPECT_EQ(shown.kind, Kind::OpenFile);
        EXPECT_EQ(shown.text, "Halo Map File (*.map)");
    }
    EXPECT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(form(), "maps \"mod.map\" \"\", window mod.map -, type Patch, state - -");
    EXPECT_EQ(panel(), "Bitmap Patch Data: \"\" \"bo.map\", window - bo.map");
}

// One row of the table: the steps to take on the tab, then the expected results of panel() and
// stored().
struct PanelCase {
    const char* what;
    std::vector<std::function<void(CreateTabTest&)>> steps;
    std::string panel;
    std::string stored;
};

// GoogleTest finds this by argument-dependent lookup and prints the description of a failing case
// in place of its raw bytes. It has to stay in the namespace of PanelCase.
void PrintTo(const PanelCase& c, std::ostream* out) {
    *out << c.what;
}

// The steps of the cases below.
using Step = std::function<void(CreateTabTest&)>;
// The steps are built before any fixture exists and run much later, so they capture their
// arguments by value and receive the test as a parameter.
Step extra(int row) {
    return [row](CreateTabTest& t) { t.window.extra_popup->SetListIndex(row); };
}
// The open panel is looked up when the step runs, so the same step ticks the description after
// extra(3) and the auxiliary panel after extra(0).
Step tick(bool ticked) {
    return [ticked](CreateTabTest& t) { t.openCheck().SetValue(ticked); };
}
// File steps need an auxiliary panel open, and typeDescription needs the description, so each
// follows the matching extra() step or the fresh tab, which opens the bitmaps.
Step pickMod(const char* name) {
    return [name](CreateTabTest& t) { t.pick(t.extraPanel().extra_mod_push, t.file(name)); };
}
Step pickOrig(const char* name) {
    return [name](CreateTabTest& t) { t.pick(t.extraPanel().extra_orig_push, t.file(name)); };
}
Step typeDescription(const char* text) {
    return [text](CreateTabTest& t) { t.descriptionPanel().EditField1->SetText(text); };
}
// Sets the text without going through the picker, which is how a case shows that typing chooses no
// file.
Step typeModdedPath(const char* text) {
    return [text](CreateTabTest& t) { t.extraPanel().extra_mod_edit->SetText(text); };
}
// These three are objects, not functions, and the table copies them while it is being initialized,
// so they have to be defined above it.
const Step createCancelled = [](CreateTabTest& t) { t.create(std::nullopt); };
const Step reset = [](CreateTabTest& t) { t.chooseCreateTab(); };
const Step noRow = [](CreateTabTest& t) { t.window.extra_popup->SetListIndex(-1); };

class PanelStates : public CreateTabTest, public testing::WithParamInterface<PanelCase> {};

// Each case starts on a freshly chosen "Create" tab.
const std::vector<PanelCase> panelCases = {
    {"a ticked panel with only the modded file keeps nothing",
     {tick(true), pickMod("bm"), extra(1), extra(0)},
     "Bitmap Patch Data: \"\" \"\", window - -",
     ""},
    {"a complete pair comes back ticked",
     {tick(true), pickMod("bm"), pickOrig("bo"), extra(2), extra(0)},
     "Bitmap Patch Data: ticked \"bm\" \"bo\", window bm bo",
     "bitmaps on bm bo"},
    {"a stored pair unticked and left keeps its files but is not shown",
     {tick(true), pickMod("bm"), pickOrig("bo"), extra(2), extra(0), tick(false), extra(1),
      extra(0)},
     "Bitmap Patch Data: \"\" \"\", window - -",
     "bitmaps off bm bo"},
    {"a chosen file can be replaced by another",
     {tick(true), pickMod("bm"), pickOrig("bo"), extra(1), extra(0), pickMod("bm2"), extra(1),
      extra(0)},
     "Bitmap Patch Data: ticked \"bm2\" \"bo\", window bm2 bo",
     "bitmaps on bm2 bo"},
    {"typing a path changes no file",
     {typeModdedPath("/typed.map")},
     "Bitmap Patch Data: \"/typed.map\" \"\", window - -",
     ""},
    {"each auxiliary kind has its own caption and pair",
     {extra(1), tick(true), pickMod("sm"), pickOrig("so"), extra(2), tick(true), pickMod("um"),
      pickOrig("uo")},
     "User Interface Patch Data: ticked \"um\" \"uo\", window um uo",
     "sounds on sm so"},
    {"a ticked description comes back with its text",
     {extra(3), tick(true), typeDescription("hello"), extra(0), extra(3)},
     "Patch Description: ticked \"hello\"",
     "description on \"hello\""},
    {"an unticked description keeps its text but shows an empty field",
     {extra(3), tick(true), typeDescription("hello"), extra(0), extra(3), tick(false), extra(0),
      extra(3)},
     "Patch Description: \"\"",
     "description off \"hello\""},
    {"ticking the description again stores the field's text",
     {extra(3), tick(true), typeDescription("hello"), extra(0), extra(3), tick(false), extra(0),
      extra(3), tick(true), extra(0)},
     "Bitmap Patch Data: \"\" \"\", window - -",
     "description on \"\""},
    {"Create cancelled stores the open panel and keeps it open",
     {extra(1), tick(true), pickMod("sm"), pickOrig("so"), createCancelled},
     "Sounds Patch Data: ticked \"sm\" \"so\", window sm so",
     "sounds on sm so"},
    {"a reset stores the open panel once more and shows the bitmaps panel",
     {extra(1), tick(true), pickMod("sm"), pickOrig("so"), reset},
     "Bitmap Patch Data: \"\" \"\", window - -",
     "sounds on sm so"},
    {"after a reset the stored pair of the open kind is shown again",
     {extra(1), tick(true), pickMod("sm"), pickOrig("so"), reset, extra(1)},
     "Sounds Patch Data: ticked \"sm\" \"so\", window sm so",
     "sounds on sm so"},
    {"a reset with the bitmaps panel complete shows it ticked",
     {tick(true), pickMod("bm"), pickOrig("bo"), reset},
     "Bitmap Patch Data: ticked \"bm\" \"bo\", window bm bo",
     "bitmaps on bm bo"},
    {"a reset clears the flags of closed panels, not their files",
     {extra(1), tick(true), pickMod("sm"), pickOrig("so"), extra(2), reset},
     "Bitmap Patch Data: \"\" \"\", window - -",
     "sounds off sm so"},
    {"the description carries across resets",
     {extra(3), tick(true), typeDescription("kept"), reset, reset},
     "Bitmap Patch Data: \"\" \"\", window - -",
     "description on \"kept\""},
    {"no row selected stores and closes the open panel",
     {tick(true), pickMod("bm"), pickOrig("bo"), noRow},
     "none",
     "bitmaps on bm bo"},
};

// Leaving a row stores its panel and opening a row shows what was stored. For example, ticking,
// picking bm and bo, then going to row 2 and back to row 0 stores "bitmaps on bm bo" and shows the
// same pair ticked. With bm alone the pair is incomplete, so nothing is stored and the panel comes
// back empty.
TEST_P(PanelStates, ShowAndStoreWhatThePanelsHeld) {
    chooseCreateTab();
    for (const Step& step : GetParam().steps)
        step(*this);
    EXPECT_EQ(panel(), GetParam().panel);
    EXPECT_EQ(stored(), GetParam().stored);
    // Holds for the cancelled "Create" too: the open panel is stored, but no destination is taken
    // over.
    EXPECT_EQ(window.patch_f, std::nullopt) << "no run started";
}

INSTANTIATE_TEST_SUITE_P(CreateTab, PanelStates, testing::ValuesIn(panelCases),
                         [](const testing::TestParamInfo<PanelCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so "a
                             // complete pair comes back ticked" becomes
                             // "a_complete_pair_comes_back_ticked". The names must stay distinct
                             // after the replacement.
                             std::string name = info.param.what;
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold, hence the cast.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

TEST_F(CreateTabTest, ChoosingTheTabAgainResetsTheMapsAndThePatchType) {
    chooseCreateTab();
    pickMaps(file("mod.map"), file("orig.map"));
    window.patch_type_popup->SetListIndex(1);
    EXPECT_EQ(form(),
              "maps \"mod.map\" \"orig.map\", window mod.map orig.map, type Replace, "
              "state - -");
    // Leaves by the Patches page, not by the Info page the helper uses, so the reset is seen to
    // depend on arriving at "Create" and not on where the user was.
    window.TabPanel1->SetValue(quarvelt::main::PatchesPage);
    window.TabPanel1->SetValue(quarvelt::main::CreatePage);
    EXPECT_EQ(form(), "maps \"\" \"\", window - -, type Patch, state - -");
}

// A run on the worker thread writes what the engine writes for the same choices, and
// the package installs.
TEST_F(CreateTabTest, ARunWritesThePackageTheEngineWrites) {
    using patch_testing::map_bytes;
    using patch_testing::with_word;
    const std::string original = map_bytes("tiny", 4096);
    const FolderItem mapOrig = file("orig.map", original);
    const FolderItem mapMod = file("mod.map", with_word(with_word(original, 100, 7), 4096, 9));
    const std::string bitmaps = std::string(512, 'b');
    const FolderItem bitmapsOrig = file("bo.map", bitmaps);
    const FolderItem bitmapsMod = file("bm.map", with_word(bitmaps, 64, 3));

    // The rows of the type pop-up: 0 is Patch and 1 is Replace. Both runs use the same window, so
    // the second also shows that a finished run leaves it usable.
    for (std::int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        // The first run leaves its pair, description and type behind, and without this they would
        // feed the second.
        resetCreationState();
        dialogs.clear();
        chooseCreateTab();
        pickPair(bitmapsMod, bitmapsOrig);
        window.extra_popup->SetListIndex(3);
        openCheck().SetValue(true);
        descriptionPanel().EditField1->SetText("made in the window");
        // Leaving the description's row stores its text. The bitmaps panel is open again when
        // "Create" is pushed, which stores the open panel itself.
        window.extra_popup->SetListIndex(0);
        pickMaps(mapMod, mapOrig);
        window.patch_type_popup->SetListIndex(type);
        create(file("window.qv"));

        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Patch Created Succesfully"});
        // File dialogs do not appear among the texts compared above, so the save dialog is
        // searched for in the full list.
        const auto shown = dialogs.shown();
        const auto save = std::find_if(shown.begin(), shown.end(),
                                       [](const auto& d) { return d.kind == Kind::SaveFile; });
        ASSERT_NE(save, shown.end());
        EXPECT_EQ(save->text, "Quarvelt Package (*.qv)");
        EXPECT_EQ(save->defaultName, "myPatch.qv");
        EXPECT_EQ(window.patch_f, file("window.qv"));

        // The reset that ends the run emptied the maps of the state, so they are set again for the
        // engine. The bitmaps pair and the description need no setting: the reset stored the open
        // panel once more and carried the description over.
        Patch::map_orig_f = mapOrig;
        Patch::map_target_f = mapMod;
        Patch::replace_enum = type;
        Patch::create_patch(file("engine.qv"));
        const std::string package = readFile(file("window.qv"));
        // Keeps the comparison below from passing on two empty or nearly empty files.
        EXPECT_GT(package.size(), 80u);
        EXPECT_EQ(package, readFile(file("engine.qv")));

        // Each type gets its own maps and program folders, so the second package is applied to
        // untouched originals and not to what the first one installed.
        const FolderItem maps = temp.makeFolder("maps" + std::to_string(type));
        temp.makeFolder("app" + std::to_string(type) + "/Data/Backups");
        ApplicationFolderAt installedFrom(temp.child("app" + std::to_string(type)));
        // The map is installed as tiny.map, after the name given to map_bytes, and not under the
        // file names picked in the form.
        writeFile(maps.Child("tiny.map"), original);
        writeFile(maps.Child("bitmaps.map"), bitmaps);
        EXPECT_TRUE(Patch::apply(file("window.qv"), maps));
        EXPECT_EQ(readFile(maps.Child("tiny.map")), readFile(mapMod));
        EXPECT_EQ(readFile(maps.Child("bitmaps.map")), readFile(bitmapsMod));
    }
}

// The maps are cleared, but the bitmaps pair is still shown ticked because the reset stores the
// open panel before showing it again. The pop-up is back at Patch while the stored type remains 1.
TEST_F(CreateTabTest, ARunEndsWithTheFormResetAndTheBitmapsPanelStoredAgain) {
    chooseCreateTab();
    const std::string original = patch_testing::map_bytes("tiny", 256);
    pickPair(file("bm.map", "bm"), file("bo.map", "bo"));
    pickMaps(file("mod.map", original), file("orig.map", original));
    window.patch_type_popup->SetListIndex(1);
    create(file("out.qv"));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Patch Created Succesfully"});
    EXPECT_EQ(form(), "maps \"\" \"\", window - -, type Patch, state - -");
    EXPECT_EQ(panel(), "Bitmap Patch Data: ticked \"bm.map\" \"bo.map\", window bm.map bo.map");
    EXPECT_EQ(Patch::replace_enum, 1) << "a reset leaves the stored patch type";
    EXPECT_EQ(window.patch_f, file("out.qv"));
}

// Ends like a finished run, with the form emptied, unlike a refused destination or a worker that
// cannot start, both of which keep what the user chose.
TEST_F(CreateTabTest, CreateWithAMapMissingReportsItAndResetsTheForm) {
    chooseCreateTab();
    pick(window.map_mod_push, file("mod.map", patch_testing::map_bytes("tiny", 256)));
    create(file("out.qv"));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{MissingMaps});
    EXPECT_FALSE(file("out.qv").Exists());
    EXPECT_EQ(form(), "maps \"\" \"\", window - -, type Patch, state - -");
    EXPECT_EQ(formEnabled(), std::vector<bool>(6, true));
    EXPECT_FALSE(window.ProgressWheel1->Visible());
}

// When the system cannot start the worker, an alert says so and the form comes back
// enabled with what the user chose; nothing is written and nothing waits for the run.
TEST_F(CreateTabTest, AWorkerThatCannotStartIsReportedAndTheFormStaysUsable) {
    chooseCreateTab();
    const std::string original = patch_testing::map_bytes("tiny", 256);
    pickMaps(file("mod.map", original), file("orig.map", original));
    // The switch affects every thread start until it is turned off, so it encloses just this push
    // and is off again before the second try.
    platform::SimulateThreadStartFailure(true);
    dialogs.QueueFile(file("out.qv"));
    window.patch_create->Push();
    platform::SimulateThreadStartFailure(false);

    EXPECT_FALSE(window.patch_thread->Running());
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Could not start the patch creation"});
    EXPECT_EQ(formEnabled(), std::vector<bool>(6, true));
    EXPECT_FALSE(window.ProgressWheel1->Visible());
    // The state already holds both maps, which shows that the choices are handed over before the
    // worker is started.
    EXPECT_EQ(form(),
              "maps \"mod.map\" \"orig.map\", window mod.map orig.map, type Patch, state mod.map "
              "orig.map");
    EXPECT_FALSE(file("out.qv").Exists());

    // Nothing is picked again: the second try succeeds with the maps the form kept.
    create(file("out.qv"));
    EXPECT_EQ(dialogs.texts().back(), "Patch Created Succesfully") << "a second try runs";
}

// During a run the form and the open panel are disabled, the wheel turns, and neither
// "Create" nor choosing the tab changes anything; the end resets the form once.
TEST_F(CreateTabTest, TheFormIsDisabledDuringARunAndEnabledOnceAfterIt) {
    const std::string original = patch_testing::map_bytes("tiny", 256);
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the creation throws" : "the creation succeeds");
        dialogs.clear();
        chooseCreateTab();
        window.extra_popup->SetListIndex(1);
        pickPair(file("sm.map", "sm"), file("so.map", "so"));
        pickMaps(file("mod.map", original), file("orig.map", original));
        // The first pass leaves a package here. Without removing it, the last check of the second
        // pass would find that file although the creation threw. When there is no file, the call
        // does nothing.
        std::filesystem::remove(file("out.qv").Path());
        window.hold = true;
        // An empty function lets the real creation run, so the first pass writes a package and the
        // second only throws.
        window.runBody =
            throws ? std::function<void()>([] { throw std::runtime_error("broke"); }) : nullptr;
        dialogs.QueueFile(file("out.qv"));
        // Pushed directly, without the helper that waits, since the worker now blocks until the
        // release below. Everything in between therefore sees the form during the run.
        window.patch_create->Push();

        EXPECT_TRUE(window.patch_thread->Running());
        EXPECT_TRUE(window.ProgressWheel1->Visible());
        EXPECT_EQ(formEnabled(), std::vector<bool>(6, false));
        EXPECT_FALSE(extraPanel().Enabled());
        EXPECT_FALSE(window.map_mod_edit->Enabled() || window.map_orig_edit->Enabled());

        const std::string formDuringRun = form();
        const std::string panelDuringRun = panel();
        // Taken after the test's own switch to the sounds panel, so that only resets are counted
        // from here on.
        const int switches = window.panelSwitches;
        chooseCreateTab();
        // Called directly and not through the disabled button, so it is the handler itself that
        // has to refuse a second run.
        window.patch_create_Action();
        EXPECT_EQ(form(), formDuringRun);
        EXPECT_EQ(panel(), panelDuringRun);
        EXPECT_EQ(window.panelSwitches, switches) << "no reset during the run";
        // Two dialogs for the pair, two for the maps and one to save make five, so a sixth would
        // mean "Create" had asked again.
        EXPECT_EQ(dialogs.shown().size(), 5u) << "no second save dialog";

        window.released.release();
        window.patch_thread->Wait();
        EXPECT_EQ(window.panelSwitches, switches + 1) << "one reset at the end";
        EXPECT_FALSE(window.ProgressWheel1->Visible());
        EXPECT_EQ(formEnabled(), std::vector<bool>(6, true));
        EXPECT_TRUE(window.map_mod_edit->Enabled() && window.map_orig_edit->Enabled());
        EXPECT_EQ(form(), "maps \"\" \"\", window - -, type Patch, state - -");
        // Searched for within the text, as the report of an exception may say more than the
        // exception's own message.
        const std::string ended = throws ? "broke" : "Patch Created Succesfully";
        EXPECT_EQ(dialogs.texts().back().find(ended) != std::string::npos, true)
            << dialogs.texts().back();
        EXPECT_EQ(file("out.qv").Exists(), !throws);
    }
}

// A package in the library folder is never written over: it may be installed, and its
// records are what uninstalling undoes.
TEST_F(CreateTabTest, CreateRefusesToReplaceAFileOfTheLibraryFolder) {
    // The library is found below the program's folder, so that folder is redirected to the
    // temporary one for the length of the test.
    const FolderItem library = temp.makeFolder("app/Data/Library");
    ApplicationFolderAt program(temp.child("app"));
    writeFile(library.Child("index.xml"), "<libraries/>");
    writeFile(library.Child("Library 1.lib"), "library");
    writeFile(library.Child("listed.qv"), "package");
    // Three other ways to reach listed.qv: a symbolic link, a hard link, and an ordinary name
    // inside a linked folder. Comparing paths as text would catch none of them, so the refusal has
    // to recognise the file itself.
    std::filesystem::create_symlink(library.Child("listed.qv").Path(), file("link.qv").Path());
    std::filesystem::create_hard_link(library.Child("listed.qv").Path(),
                                      file("hard-link.qv").Path());
    std::filesystem::create_directory_symlink(library.Path(), file("alias").Path());
    const FolderItem throughAlias = file("alias").Child("listed.qv");

    const std::string prefix = "A package cannot be saved over a file of the library folder: ";
    // A destination named by its own library path is reported with that path alone, while one
    // reached another way also names the library file it stands for.
    const std::string listed = library.Child("listed.qv").AbsolutePath();
    struct Case {
        FolderItem destination;
        std::string explanation;
    };
    const std::string original = patch_testing::map_bytes("tiny", 256);
    for (const Case& c : {
             Case{library.Child("index.xml"), prefix + library.Child("index.xml").AbsolutePath()},
             Case{library.Child("Library 1.lib"),
                  prefix + library.Child("Library 1.lib").AbsolutePath()},
             Case{library.Child("listed.qv"), prefix + listed},
             Case{file("link.qv"),
                  prefix + file("link.qv").AbsolutePath() + " is the same file as " + listed},
             Case{file("hard-link.qv"),
                  prefix + file("hard-link.qv").AbsolutePath() + " is the same file as " + listed},
             Case{throughAlias,
                  prefix + throughAlias.AbsolutePath() + " is the same file as " + listed},
         }) {
        const FolderItem& destination = c.destination;
        SCOPED_TRACE(destination.Name());
        dialogs.clear();
        chooseCreateTab();
        pickMaps(file("mod.map", original), file("orig.map", original));
        // Read before the attempt, so the later comparison shows that the refused file kept its
        // content, whichever path led to it.
        const std::string before = readFile(destination);
        const std::string formBefore = form();
        create(destination);

        // Two map pickers, the save dialog and the alert. Stopping here on another count keeps the
        // checks below from examining the wrong dialog.
        ASSERT_EQ(dialogs.shown().size(), 4u);
        const auto alert = dialogs.shown().back();
        EXPECT_EQ(alert.kind, Kind::Alert);
        EXPECT_EQ(alert.alert.Message, "Error");
        EXPECT_EQ(alert.alert.Explanation, c.explanation);
        EXPECT_EQ(readFile(destination), before);
        EXPECT_EQ(window.patch_f, std::nullopt) << "no run started";
        // Includes the creation state, so the refusal comes before the maps are handed over, and
        // the user can pick another destination without choosing them again.
        EXPECT_EQ(form(), formBefore);
        EXPECT_EQ(formEnabled(), std::vector<bool>(6, true));
    }

    // Uses the maps left in the form by the last refusal. The name is new, so this separates
    // replacing a file from merely saving into the library folder.
    dialogs.clear();
    create(library.Child("new.qv"));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Patch Created Succesfully"})
        << "a new file in the library folder is no harm";
}

}  // namespace
