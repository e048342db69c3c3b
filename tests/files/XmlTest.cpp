/*
 * Checks the XML layer from loading through editing to saving, and the test of which texts may go
 * into a document. XmlNode objects are handles onto nodes of the document they came from, so
 * several handles can see the same element and must agree after a change. Reading is forgiving,
 * with empty results for absent children and attributes, while Load and Save report failure.
 */
#include <gtest/gtest.h>

#include "platform/files/Xml.h"
#include "tests/support/TempFolder.h"

using platform::FolderItem;
using platform::XmlDocument;
using platform::XmlNode;
using testing_support::readFile;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

class XmlTest : public ::testing::Test {
protected:
    TempFolder temp;
    FolderItem file = temp.child("index.xml");
};

TEST_F(XmlTest, AppendedElementsRoundTripWithEscapedAttributes) {
    writeFile(file, "<list>\n  <library file=\"Library 1.lib\"/>\n</list>\n");
    auto document = XmlDocument::Load(file);
    ASSERT_TRUE(document);
    XmlNode root = document->DocumentElement();
    XmlNode entry = document->CreateElement("library");
    root.AppendChild(entry);
    // Set after appending, as the program does: the handle must still be the node.
    entry.SetAttribute("file", "A&B <\"x\"> .lib");
    // Setting the same attribute again must replace the value, not add a second attribute, which
    // would make the file malformed.
    entry.SetAttribute("file", "A&B <\"y\"> .lib");
    ASSERT_TRUE(document->Save(file));

    std::string text = readFile(file);
    EXPECT_NE(text.find("A&amp;B &lt;&quot;y&quot;"), std::string::npos) << text;
    // "<>" would be an element written without a name.
    EXPECT_EQ(text.find("<>"), std::string::npos) << text;

    auto reloaded = XmlDocument::Load(file);
    ASSERT_TRUE(reloaded);
    XmlNode list = reloaded->DocumentElement();
    EXPECT_EQ(list.Name(), "list");
    // The loaded library plus the appended one. The line breaks and indentation around them are
    // not counted.
    ASSERT_EQ(list.ChildCount(), 2);
    EXPECT_EQ(list.Child(0).GetAttribute("file"), "Library 1.lib");
    EXPECT_EQ(list.Child(1).Name(), "library");
    EXPECT_EQ(list.Child(1).GetAttribute("file"), "A&B <\"y\"> .lib");
    // A missing attribute reads as an empty string, so callers cannot tell it from one that is
    // present but empty.
    EXPECT_EQ(list.Child(1).GetAttribute("applied"), "");
}

TEST_F(XmlTest, ChildrenAreAllNodesButWhitespace) {
    writeFile(file, "<root>\n\t<a/>\n\ttext\n\t<!-- note -->\n\t<b x=\"1\"></b>\n</root>");
    auto document = XmlDocument::Load(file);
    ASSERT_TRUE(document);
    XmlNode root = document->DocumentElement();
    // The four are <a/>, the text, the comment and <b>; the whitespace between the tags is left
    // out. Callers that want elements must therefore ask IsElement, as the loop does.
    ASSERT_EQ(root.ChildCount(), 4);
    std::vector<bool> elements;
    for (int i = 0; i < root.ChildCount(); ++i) {
        elements.push_back(root.Child(i).IsElement());
    }
    EXPECT_EQ(elements, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(root.Child(3).GetAttribute("x"), "1");
    // Index 4 is one past the end and gives a handle that stands for no node, which can still be
    // asked for its children.
    EXPECT_EQ(root.Child(4).ChildCount(), 0);
    EXPECT_FALSE(root.Child(4).IsElement());
}

TEST_F(XmlTest, LoadGivesNoneForMissingUnreadableOrMalformedFiles) {
    writeFile(temp.child("bad.xml"), "<root><a></root>");
    writeFile(temp.child("empty.xml"), "");
    writeFile(temp.child("two-roots.xml"), "<library></library><library></library>");
    // In turn: no such file, a tag closed by the wrong name, no root element at all, and more than
    // one root.
    for (const char* name : {"missing.xml", "bad.xml", "empty.xml", "two-roots.xml"}) {
        EXPECT_FALSE(XmlDocument::Load(temp.child(name))) << name;
    }
    EXPECT_FALSE(XmlDocument::Load(temp.makeFolder("folder.xml")));
}

// A handle remembers where it last found a child; appending through any handle must
// not leave it with an old count or a wrong child.
TEST_F(XmlTest, ChildrenByIndexFollowAppendsThroughOtherHandles) {
    writeFile(file, "<list><a/><b/><c/></list>");
    auto document = XmlDocument::Load(file);
    ASSERT_TRUE(document);
    // This handle is kept across the append below, which goes through a different one.
    const XmlNode root = document->DocumentElement();
    EXPECT_EQ(root.ChildCount(), 3);
    EXPECT_EQ(root.Child(2).Name(), "c");
    // The last lookup was at index 2, so a handle that could only walk forward from there would
    // miss this child.
    EXPECT_EQ(root.Child(0).Name(), "a") << "going back";
    EXPECT_EQ(root.Child(1).Name(), "b");
    // Index 3 is looked up before it exists, so that the same lookup after the append would expose
    // a remembered miss.
    EXPECT_FALSE(root.Child(3).IsElement());

    document->DocumentElement().AppendChild(document->CreateElement("d"));
    EXPECT_EQ(root.ChildCount(), 4);
    EXPECT_EQ(root.Child(3).Name(), "d");
    EXPECT_EQ(root.Child(2).Name(), "c");
}

TEST_F(XmlTest, ASaveWhereNoFileCanBeWrittenFails) {
    writeFile(file, "<list/>");
    auto document = XmlDocument::Load(file);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->Save(temp.child("missing").Child("index.xml")));
    EXPECT_FALSE(document->Save(temp.makeFolder("folder")));
    // Neither failed save may have touched the file the document was loaded from.
    EXPECT_EQ(readFile(file), "<list/>");
}

// Whatever the program writes into an XML file must load again.
TEST(XmlText, IsUtf8OfTheCharactersXmlAllows) {
    struct Case {
        std::string text;
        bool xml;
    };
    // Markup characters count as allowed, since saving escapes them; what matters is whether the
    // bytes are strict UTF-8 and the characters legal in XML 1.0. An overlong form is refused even
    // though it decodes: C0 AF gives 0x2F, '/', which fits in one byte. ED A0 80 would be U+D800,
    // a surrogate, and F8 begins no UTF-8 sequence. The string with a NUL is given its length, as
    // it would otherwise end after "a".
    const Case cases[] = {
        {"", true},
        {"plain & <escaped> \"later\"", true},
        {"tab\tline\nreturn\r", true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD",
         true},                      // U+E9, U+20AC, U+1F600, U+FFFD
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {std::string("a\0b", 3), false},
        {"\x01", false},
        {"\x1F", false},
        {"\x7F", true},
        {"\xE9t\xE9", false},         // Latin-1
        {"\xC3", false},              // cut short
        {"\xC3\x28", false},          // no continuation byte
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong '/'
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xEF\xBF\xBE", false},      // U+FFFE
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
    };
    for (const Case& c : cases) {
        // PrintToString shows control and malformed bytes in readable form when a case fails.
        EXPECT_EQ(platform::IsXmlText(c.text), c.xml) << testing::PrintToString(c.text);
    }
}

}  // namespace
