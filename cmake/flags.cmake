set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE "-s")
set(CMAKE_CXX_FLAGS_CHECKED "-O1 -g1 -D_GLIBCXX_ASSERTIONS \
-fsanitize=undefined,float-cast-overflow -fno-sanitize=vptr -fsanitize-undefined-trap-on-error")

include_directories("${PROJECT_SOURCE_DIR}")
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

# SSE arithmetic rounds every double as IEEE 754 says, whatever precision the host has set in the
# x87 unit. The host aligns its stack to four bytes only, so functions that need more realign it.
add_compile_options(
    "$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Werror;-msse2;-mfpmath=sse;-mstackrealign>")

# A static runtime leaves only Windows' own DLLs to import.
add_link_options(-static LINKER:--dynamicbase,--nxcompat,--no-insert-timestamp)
