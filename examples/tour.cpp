/*
 * Runs the tour: loads each library into one shared host, visits its stop, then closes the host
 * and reports faults.
 */
#include "examples/tour.h"

#include <iostream>

namespace {

struct Stop {
    const char* library;
    void (*visit)(Tour&);
};

// Visited in this order, with one scratch folder for all, so later stops find the files of earlier
// ones.
constexpr Stop Stops[] = {
    {"Tamberlo", TourAutomation},
    {"vexoMD5", TourDigests},
    {"KessFile", TourFiles},
    {"KessMenu", TourMenus},
};

}  // namespace

void Tour::Show(std::string_view lingo) const {
    std::cout << "  " << lingo << '\n';
}

void Tour::Put(std::string_view lingo, const standin::Value& result,
               const standin::Value& expected) {
    std::cout << "  put " << lingo << "\n  -- " << result << '\n';
    if (result != expected) {
        std::cout << "  WRONG: expected " << expected << '\n';
        // Only noted, so that the tour goes on and shows every mismatch.
        failed = true;
    }
}

int main() try {
    Tour tour;
    for (const Stop& stop : Stops) {
        std::cout << '\n' << stop.library << '\n';
        tour.Load(stop.library);
        stop.visit(tour);
    }
    const auto faults = tour.Close();
    for (const std::string& fault : faults)
        std::cout << "FAULT: " << fault << '\n';
    // Becomes exit status 1 after a wrong result or a fault, otherwise 0.
    return tour.failed || !faults.empty();
} catch (const std::exception& error) {
    std::cout << "FAILED: " << error.what() << '\n';
    return 1;
}
