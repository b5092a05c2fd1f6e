#pragma once

#include <string>

// The path for a Lingo file name. On Director, a leading "@" stands for the movie's folder.
// A name that is too long or cannot be converted gives the empty path, which nothing opens: it
// never becomes the name of another file.
std::wstring ToWideFileName(const char* name);
