/*
 * Shows files written and read back, first a property list and then a text enciphered under a
 * password. Each read depends on the write before it.
 */
#include "examples/tour.h"

using namespace standin;

void TourFiles(Tour& tour) {
    tour.Show(R"(game = [#player: "Ada", #level: 3, #position: point(120, 48), #bag: [#rope]])");
    const Value game = PropList({{Symbol("player"), "Ada"},
                                 {Symbol("level"), 3},
                                 {Symbol("position"), Point(120, 48)},
                                 {Symbol("bag"), List(Symbol("rope"))}});
    tour.Put(R"(kfWriteList("@saves/slot1.dat", game))",
             tour.call("kfWriteList", "@saves/slot1.dat", game), 0);
    // Compared as a whole, so the nested point, list and symbols must all survive the file.
    tour.Put(R"(kfReadList("@saves/slot1.dat"))", tour.call("kfReadList", "@saves/slot1.dat"),
             game);

    tour.Put(R"(kfWriteFileBF("@hint.dat", "Look under the mat.", "open sesame"))",
             tour.call("kfWriteFileBF", "@hint.dat", "Look under the mat.", "open sesame"), 0);
    tour.Put(R"(kfIsEncryptedBF("@hint.dat"))", tour.call("kfIsEncryptedBF", "@hint.dat"), 1);
    // Takes the same password as the write; the question before it needed none.
    tour.Put(R"(kfReadFileBF("@hint.dat", "open sesame"))",
             tour.call("kfReadFileBF", "@hint.dat", "open sesame"), "Look under the mat.");
}
