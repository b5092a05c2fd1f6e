# Cross-compiles for 32-bit Windows with MinGW-w64; programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

# A process that Wine starts for a test, such as a COM surrogate, inherits the error stream and may
# outlive the test. CTest would wait for it to close that stream, so the stream goes to a file.
set(CMAKE_CROSSCOMPILING_EMULATOR sh -c [[exec wine "$@" 2>>wine.log]] wine)
