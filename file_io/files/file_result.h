#pragma once

#include <concepts>
#include <cstdint>
#include <new>
#include <optional>

// The codes that Lingo sees.
enum FileResult : std::int32_t {
    FileResultSuccess = 0,
    FileResultNoSuchFile = 1,
    FileResultReadFailed = 2,
    FileResultOpenFailed = 3,
    FileResultWriteFailed = 4,
    FileResultFolderFailed = 5,
    FileResultOutOfMemory = 6,
    FileResultWrongKey = 7,
    FileResultNotFound = 8,
};

// Ends the work on a file. It never fails the Lingo statement: Attempt turns it into its code.
struct FileFailure {
    FileResult code;
};

// The condition is exactly a bool: an HRESULT or a BOOL would convert to one, and S_OK read as
// failure. Their checks make the bool themselves.
inline void Require(std::same_as<bool> auto condition, FileResult otherwise) {
    if (!condition)
        throw FileFailure{otherwise};
}

template <class Answer>
Answer Require(std::optional<Answer> answer, FileResult otherwise) {
    Require(answer.has_value(), otherwise);
    return *answer;
}

template <class Work>
FileResult Attempt(Work&& work) {
    try {
        work();
        return FileResultSuccess;
    } catch (const FileFailure& failure) {
        return failure.code;
    } catch (const std::bad_alloc&) {
        return FileResultOutOfMemory;
    }
}

// For the functions that answer 1 or 0.
template <class Work>
bool Succeeds(Work&& work) {
    return Attempt(work) == FileResultSuccess;
}

// For the writers that have one code for every failure. Exactly a bool, as for Require.
constexpr FileResult WriteResult(std::same_as<bool> auto written) {
    return written ? FileResultSuccess : FileResultWriteFailed;
}
