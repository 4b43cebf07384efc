#pragma once
// Counts the calls that make a write safe, as the program makes them: a test program linked
// with file_call_counter.cpp stands in front of the C library for fsync, rename and open
// (Linux), so that a test asserts how often a file was written, not how long it took.

namespace tessaro::testing {

struct FileCalls {
    int fsyncs = 0;
    int renames = 0;
    int creates = 0;  // opens with O_CREAT
    bool operator==(const FileCalls&) const = default;
};

// The calls since the last reset.
FileCalls CountedFileCalls();
void ResetFileCalls();

}  // namespace tessaro::testing
