// The four libraries in one process, doing one job between them.

#include "standin_host/menu_user.h"
#include "standin_host/system_md5.h"
#include "tests/support/test_movie.h"

namespace {

const std::string LibraryNames[] = {"Tamberlo", "KessFile", "KessMenu", "vexoMD5"};

// Takes one list through a COM dictionary, a keyed file, two digests and a menu. The values end
// with this function, so none of them still holds an object when the caller asks the libraries
// whether they can unload.
void ChooseFromSavedGame(TestMovie& movie) {
    const Value tamberlo = movie.xtra("Tamberlo");
    const Value levels = tamberlo.call("CreateObject", "Scripting.Dictionary");
    levels.call("Add", "open", List("Harbour", "Forest", List("Clearing", "Cave")));
    const Value game = PropList({{Symbol("levels"), levels.call("Item", "open")}});
    REQUIRE(movie.call("kfWriteList", "@game.dat", game, "secret") == 0);

    const Value bytes = tamberlo.call("CreateWrapper", Symbol("Binary"));
    const std::string file = movie.contents("game.dat");
    CHECK(bytes.call("ReadFromFile", movie.path("game.dat")) == file.size());
    // A readable name would show that the key had not been applied.
    CHECK(file.find("Harbour") == file.npos);
    const Value md5 = movie.xtra("vexoMD5").call("new");
    // The digest is taken over the bytes that the wrapper read and again by the library reading
    // the file itself; both must agree with the system's.
    CHECK(md5.call("getStringMD5", bytes.get("String")) == SystemMd5(file));
    CHECK(md5.call("getFileMD5", movie.path("game.dat")) == SystemMd5(file));

    const Value reloaded = movie.call("kfReadList", "@game.dat", "secret");
    // The choice is arranged before the call that opens the menu. The second item is "Forest", and
    // the second in the list after it is "Cave", hence {2, 2}.
    ChooseFromNextMenu({2, 2});
    CHECK(movie.call("kmMenuAt", reloaded.get("levels"), 16, 100, 100) == List("Forest", "Cave"));
}

}  // namespace

TEST_CASE("a value from COM is saved, digested and chosen from, and again after unloading") {
    // The second round shows that the libraries work again after they have left the process.
    for (int round = 0; round < 2; ++round) {
        CAPTURE(round);
        {
            // The movie lives in a block of its own, as its end releases the libraries and the
            // check for their modules must come after that.
            TestMovie movie(LibraryNames[0]);
            for (const std::string& name : LibraryNames)
                movie.Load(name);
            ChooseFromSavedGame(movie);

            for (const std::string& name : LibraryNames) {
                Library& library = movie.Load(name);
                library.DropSharedScript();
                // S_OK says that the library counts no living objects, so its shared script has to
                // be dropped first.
                CHECK_MESSAGE(library.Exported().canUnloadNow() == S_OK, name);
            }
        }
        for (const std::string& name : LibraryNames)
            CHECK_MESSAGE(GetModuleHandleA((name + ".x32").c_str()) == nullptr, name);
    }
}
