/*
 * Shows the MD5 of a text and of a file, each against a standard test vector.
 */
#include "examples/tour.h"

using namespace standin;

void TourDigests(Tour& tour) {
    tour.Show(R"(md5 = new(xtra "vexoMD5"))");
    const Value md5 = tour.xtra("vexoMD5").call("new");
    tour.Put(R"(md5.getStringMD5("abc"))", md5.call("getStringMD5", "abc"),
             "900150983cd24fb0d6963f7d28e17f72");

    // Written without a line end, which would change the digest.
    tour.put("digest.txt", "message digest");
    tour.Put(R"(md5.getFileMD5(the moviePath & "digest.txt"))",
             md5.call("getFileMD5", tour.path("digest.txt")), "f96b697d7cb7938d525a2f31aaf161d0");
    tour.Put("md5.getLastError()", md5.call("getLastError"), 0);
}
