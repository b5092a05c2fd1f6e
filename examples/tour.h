#pragma once

#include <string_view>

#include "standin_host/host.h"
#include "standin_host/scratch_folder.h"

// A movie that shows each Lingo line that it stands for, with the result that the library gave.
class Tour : public standin::Host, public standin::ScratchFolder {
public:
    Tour() { profile.movieFolder = path(); }

    // A statement without a result.
    void Show(std::string_view lingo) const;
    // `put` of an expression. A result other than the expected one fails the tour.
    void Put(std::string_view lingo, const standin::Value& result, const standin::Value& expected);

    bool failed = false;
};

void TourAutomation(Tour& tour);
void TourDigests(Tour& tour);
void TourFiles(Tour& tour);
void TourMenus(Tour& tour);
