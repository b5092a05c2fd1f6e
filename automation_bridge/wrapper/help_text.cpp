/*
 * Builds the opening of a help text; a subtitle must bring its own line feed.
 */
#include "automation_bridge/wrapper/help_text.h"

CXString HelpHeader(std::string_view title, std::string_view subtitle) {
    return Concatenate("-- Tamberlo ", title, " Wrapper instance\n", subtitle,
                       "-- Visit docs/tamberlo.md for detailed documentation\n\n");
}
