# add_xtra(<name> VERSION <a.b.c> DESCRIPTION <text> SOURCES <file>... [LIBRARIES <library>...])
#
# Builds <name>.x32 into XTRAS_FOLDER, with the five exports and a version resource.
# The target `xtras` stands for all of them.
add_custom_target(xtras)

function(add_xtra name)
    cmake_parse_arguments(PARSE_ARGV 1 XTRA "" "VERSION;DESCRIPTION" "SOURCES;LIBRARIES")

    string(REPLACE "." ";" numbers "${XTRA_VERSION}.0.0.0")
    list(SUBLIST numbers 0 4 numbers)
    list(JOIN numbers "," XTRA_VERSION_NUMBERS)
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" version.rc @ONLY)

    add_library(${name} MODULE ${XTRA_SOURCES}
        "${PROJECT_SOURCE_DIR}/host/exports.def" "${PROJECT_SOURCE_DIR}/host/own_unwinder.cpp"
        "${CMAKE_CURRENT_BINARY_DIR}/version.rc")
    target_link_libraries(${name} PRIVATE host ${XTRA_LIBRARIES})
    target_link_options(${name} PRIVATE LINKER:--kill-at)
    set_target_properties(${name} PROPERTIES
        PREFIX "" SUFFIX ".x32" LIBRARY_OUTPUT_DIRECTORY "${XTRAS_FOLDER}")
    add_dependencies(xtras ${name})
endfunction()
