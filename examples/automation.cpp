#include "examples/tour.h"

using namespace standin;

void TourAutomation(Tour& tour) {
    tour.Show(R"(tmb = xtra("Tamberlo"))");
    const Value tamberlo = tour.xtra("Tamberlo");

    tour.Show(R"(scores = tmb.CreateObject("Scripting.Dictionary"))");
    const Value scores = tamberlo.call("CreateObject", "Scripting.Dictionary");
    tour.Show("scores.CompareMode = #TextCompare");
    scores.set("CompareMode", Symbol("TextCompare"));
    tour.Show(R"(scores.Add("Ada", [12, 9.5]))");
    scores.call("Add", "Ada", List(12, 9.5));
    tour.Put(R"(scores.Item["ADA"])", scores.get("Item", {"ADA"}), List(12, 9.5));
    tour.Show(R"(scores.Remove("Bob"))");
    scores.call("Remove", "Bob");
    tour.Put("scores.Failed", scores.get("Failed"), 1);

    tour.put("notes.txt", "Read through COM.\r\n");
    tour.Show(R"(files = tmb.CreateObject("Scripting.FileSystemObject"))");
    const Value files = tamberlo.call("CreateObject", "Scripting.FileSystemObject");
    tour.Show("notes = files.GetFolder(the moviePath).Files._NewEnum[1]");
    const Value notes = files.call("GetFolder", tour.path()).get("Files").get("_NewEnum", {1});
    tour.Put("notes.Name", notes.get("Name"), "notes.txt");
    tour.Put("notes.OpenAsTextStream(#ForReading).ReadLine()",
             notes.call("OpenAsTextStream", Symbol("ForReading")).call("ReadLine"),
             "Read through COM.");
}
