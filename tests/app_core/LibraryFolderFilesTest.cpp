// The files of the library folder as the program reads them: library files, the master
// list, and the names that are the folder's own.
#include <gtest/gtest.h>

#include <string>

#include "app/MasterList.h"

namespace {

TEST(LibraryFolderFileNames, AreTheMasterListAndLibraryNumbersInAnyAsciiLetterCase) {
    struct Case {
        const char* name;
        bool own;
    };
    const Case cases[] = {
        {"index.xml", true},       {"INDEX.XML", true},         {"Index.Xml", true},
        {"index.xml.qv", false},   {"index.xm", false},         {"Library 1.lib", true},
        {"library 12.LIB", true},  {"LIBRARY 007.lib", true},   {"Library .lib", false},
        {"Library1.lib", false},   {"Library  1.lib", false},   {"Library 1a.lib", false},
        {"Library -1.lib", false}, {"Library 1.lib.qv", false}, {"My Library 1.lib", false},
        {"Library 1.li", false},   {"Library 1 .lib", false},   {"Library \xB9.lib", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quarvelt::IsLibraryFolderFile(c.name), c.own) << c.name;
    }
}

}  // namespace
