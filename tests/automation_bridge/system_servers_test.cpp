// Servers that come with the system, and that were written with no thought of this library.

#include <set>

#include "tests/automation_bridge/movie.h"

namespace {

// One property of every element of a collection.
std::set<std::string> Each(const Value& collection, Name property) {
    // The elements are counted from 1 and the count is read once. Collecting the texts in a set
    // makes the order irrelevant, but also merges equal texts.
    const Value elements = collection.call("_NewEnum");
    std::set<std::string> texts;
    for (int position = 1, count = elements.get("Count").integer(); position <= count; ++position)
        texts.insert(elements.call("GetAt", position).get(property).text());
    return texts;
}

}  // namespace

TEST_CASE_FIXTURE(Movie, "a Dictionary keeps values, lists and objects") {
    const Value dictionary = create("Scripting.Dictionary");
    CHECK(dictionary.get("InterfaceName") == "Scripting.IDictionary");
    // This must come before the first Add, because a Dictionary refuses a new CompareMode once it
    // has entries. It is why "LIST" finds "list" below.
    dictionary.set("CompareMode", Symbol("TextCompare"));
    dictionary.call("Add", "list", List(1, "two"));
    // The names stand in the reverse of the order in which Add declares them, Key and then Item,
    // so the arguments have to be matched by name.
    dictionary.call("Add", Named({{"Item", create()}, {"Key", "object"}}));

    CHECK(dictionary.call("Exists", "LIST") == 1);
    CHECK(dictionary.get("Item", {"list"}) == List(1, "two"));
    CHECK(dictionary.call("Item", "object").call("Echo", 5) == 5);
    CHECK(dictionary.call("Keys") == List("list", "object"));
    CHECK(dictionary.call("_NewEnum").call("GetAt", 2) == "object");

    constexpr HRESULT KeyExists = 0x800A01C9;
    // Adding a key again fails inside the server. The failure is recorded on the wrapper, and the
    // count of 2 shows that the dictionary is unchanged.
    dictionary.call("Add", "list", 0);
    CHECK(FailureOf(dictionary).code == KeyExists);
    CHECK(dictionary.get("Count") == 2);
}

TEST_CASE_FIXTURE(Movie, "the file system object writes a file and lists a folder") {
    put("first.txt", "");
    const Value files = create("Scripting.FileSystemObject");
    // The last argument lets the call create the file, which does not exist yet.
    const Value stream =
        files.call("OpenTextFile", path("café.txt"), Symbol("ForWriting"), Symbol("True"));
    stream.call("WriteLine", "written");
    // Closing the stream writes out what it has buffered, so this must precede the look at the
    // file's contents.
    stream.call("Close");
    CHECK(contents("café.txt") == "written\r\n");
    CHECK(Each(files.call("GetFolder", path()).get("Files"), "Name") ==
          std::set{"café.txt"s, "first.txt"s});

    CHECK(files.call("GetFile", path("missing.txt")).isVoid());
    CHECK(files.get("Failed") == 1);
}

TEST_CASE_FIXTURE(Movie, "an XML document is parsed, searched and changed") {
    const Value document = create("MSXML2.DOMDocument");
    CHECK(document.call("loadXML", "<list><item>één</item><item>two</item></list>") == 1);
    CHECK(Each(document.call("selectNodes", "//item"), "text") == std::set{"één"s, "two"s});
    // A null object comes back as the symbol Nothing, whereas the missing attribute below is a
    // null value and comes back as the symbol Null.
    CHECK(document.call("selectSingleNode", "//none") == Symbol("Nothing"));

    const Value root = document.get("documentElement");
    // appendChild returns the node it has appended, so the text is set on the element that is
    // already in the document.
    root.call("appendChild", document.call("createElement", "last")).set("text", "three");
    CHECK(root.get("lastChild").get("xml") == "<last>three</last>");
    CHECK(root.call("getAttribute", "none") == Symbol("Null"));
}

TEST_CASE_FIXTURE(Movie, "a regular expression gives its matches") {
    const Value expression = create("VBScript.RegExp");
    expression.set("Pattern", "[0-9]+");
    expression.set("Global", Symbol("True"));
    CHECK(expression.call("Test", "no digits") == 0);
    const Value matches = expression.call("Execute", "1 and 22");
    CHECK(matches.get("Count") == 2);
    // Item counts from 0, so 1 is the second match. The enumeration further down counts from 1 and
    // reaches the same match with 2.
    CHECK(matches.get("Item", {1}).get("Value") == "22");
    // The collection has no type information, and knows _NewEnum by that name only.
    CHECK(matches.get("InterfaceName") == "");
    CHECK(matches.get("_NewEnum").get("Count") == 2);
    CHECK(matches.get("_NewEnum", {2}).get("Value") == "22");
}

TEST_CASE_FIXTURE(Movie, "a script control runs code that uses an object from Lingo") {
    const Value probe = create();
    const Value control = create("MSScriptControl.ScriptControl");
    control.set("Language", "VBScript");
    // The False keeps the probe's members out of the script's global names, so the script has to
    // write probe.Number.
    control.call("AddObject", "probe", probe, Symbol("False"));
    control.call("ExecuteStatement", "probe.Number = 6 * 7");
    CHECK(probe.get("Number") == 42);
    // A VBScript array, whose elements are variants of different types, becomes a list with each
    // value in its own type.
    CHECK(control.call("Eval", "Array(1, \"two\", 2.5)") == List(1, "two", 2.5));
    // An expression that breaks off is a syntax error in the control, which shows up as a failure
    // on its wrapper.
    control.call("Eval", "1 +");
    CHECK(control.get("Failed") == 1);
}

TEST_CASE_FIXTURE(Movie, "a moniker leads to WMI, whose objects have members that no type lists") {
    const Value services = tamberlo.call("GetObject2", "winmgmts:", "");
    // A failed GetObject2 returns a string with the reason, on which no query could be made, so
    // the test stops here in that case.
    REQUIRE(services.kind() == HostValueObject);
    const auto systems =
        Each(services.call("ExecQuery", "SELECT * FROM Win32_OperatingSystem"), "Caption");
    // The next line dereferences the first element, which an empty set would not have.
    REQUIRE(systems.size() == 1);
    CHECK(systems.begin()->starts_with("Microsoft"));
}
