// The program without a window: checking a project, exporting, building and uploading its sketch,
// and watching the board's serial port, for scripts and terminals with no display. The project
// goes through the same document, loader, validator, generator and board classes as in the
// window.
#pragma once

namespace CommandLine {

// What a command-line run ends with.
enum ExitCode {
    Done = 0,
    PlanHasErrors = 1,
    // The project file cannot be read, or the command line itself is wrong: nothing was done.
    NotRead = 2,
    // The sketch could not be written or built: a tool or library missing, a compiler error, a
    // sketch too large for the board, a folder that cannot be written.
    NotBuilt = 3,
    // The upload or the serial monitor failed: no port, no answer, a board that went away.
    BoardFailed = 4,
};

// Whether the arguments ask for the command line (any of its options, --help and --version
// among them) rather than the window. Decided before any application object exists.
[[nodiscard]] bool wanted(int argc, char *argv[]);

// Runs the command line with a QCoreApplication (no display needed); returns the exit code.
int run(int argc, char *argv[]);

} // namespace CommandLine
