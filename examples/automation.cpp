/*
 * Shows COM automation from Lingo: a dictionary, the file system object, then Tamberlo's own
 * wrappers. Each shown line is a plain text beside the host call that does the same, so the two
 * must be changed together. The steps build on one another, through the objects and through
 * notes.txt in the movie's folder.
 */
#include "examples/tour.h"

using namespace standin;

namespace {

void TourHelpers(Tour& tour, const Value& tamberlo) {
    tour.Show("bytes = tmb.CreateWrapper(#Binary)");
    const Value bytes = tamberlo.call("CreateWrapper", Symbol("Binary"));
    tour.Show(R"(bytes.ReadFromFile(the moviePath & "notes.txt", 0, 4))");
    bytes.call("ReadFromFile", tour.path("notes.txt"), 0, 4);
    // 52 65 61 64 are the character codes of "Read", the first four bytes of notes.txt.
    tour.Put("bytes.HexString", bytes.get("HexString"), "52656164");

    tour.Show("day = tmb.CreateWrapper(#Date)");
    const Value day = tamberlo.call("CreateWrapper", Symbol("Date"));
    tour.Show("day.Value = 45351.75");
    // COM counts days from 30 December 1899, so 45351 is 29 February 2024; the .75 is 18:00, which
    // the pattern leaves out.
    day.set("Value", 45351.75);
    tour.Put(R"(day.FormatDate("yyyy-MM-dd"))", day.call("FormatDate", "yyyy-MM-dd"), "2024-02-29");

    tour.Show("key = tmb.CreateWrapper(#RegistryKey)");
    const Value key = tamberlo.call("CreateWrapper", Symbol("RegistryKey"));
    tour.Show(R"(key.Open("HKEY_CLASSES_ROOT", "Scripting.Dictionary\CLSID", #KEY_READ))");
    key.call("Open", "HKEY_CLASSES_ROOT", R"(Scripting.Dictionary\CLSID)", Symbol("KEY_READ"));
    tour.Put("key.Value", key.get("Value"), "{EE09B103-97E0-11CF-978F-00A02463E06F}");
}

}  // namespace

void TourAutomation(Tour& tour) {
    tour.Show(R"(tmb = xtra("Tamberlo"))");
    const Value tamberlo = tour.xtra("Tamberlo");

    tour.Show(R"(scores = tmb.CreateObject("Scripting.Dictionary"))");
    const Value scores = tamberlo.call("CreateObject", "Scripting.Dictionary");
    tour.Show("scores.CompareMode = #TextCompare");
    // Set while the dictionary is still empty, since it refuses a new mode once it has entries.
    // Without it, "ADA" would not find "Ada".
    scores.set("CompareMode", Symbol("TextCompare"));
    tour.Show(R"(scores.Add("Ada", [12, 9.5]))");
    scores.call("Add", "Ada", List(12, 9.5));
    tour.Put(R"(scores.Item["ADA"])", scores.get("Item", {"ADA"}), List(12, 9.5));
    tour.Show(R"(scores.Remove("Bob"))");
    // "Bob" was never added, so this fails on purpose and Failed then gives 1.
    scores.call("Remove", "Bob");
    tour.Put("scores.Failed", scores.get("Failed"), 1);

    tour.put("notes.txt", "Read through COM.\r\n");
    tour.Show(R"(files = tmb.CreateObject("Scripting.FileSystemObject"))");
    const Value files = tamberlo.call("CreateObject", "Scripting.FileSystemObject");
    tour.Show("notes = files.GetFolder(the moviePath).Files._NewEnum[1]");
    const Value notes = files.call("GetFolder", tour.path()).get("Files").get("_NewEnum", {1});
    tour.Put("notes.Name", notes.get("Name"), "notes.txt");
    // ReadLine leaves out the line end that the file has.
    tour.Put("notes.OpenAsTextStream(#ForReading).ReadLine()",
             notes.call("OpenAsTextStream", Symbol("ForReading")).call("ReadLine"),
             "Read through COM.");

    // Comes after notes.txt is written, because the helpers read it.
    TourHelpers(tour, tamberlo);
}
