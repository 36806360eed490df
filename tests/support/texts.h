#pragma once

// The program's file names and fixed texts as the tests expect them: written
// here once for every test and fuzz target, apart from the program's own
// catalogue, which the tests do not see, so that a change to either shows.

inline constexpr char kMatrixFileName[] = "filematr.dat";
inline constexpr char kTableFileName[] = "output.txt";
inline constexpr char kPictureFileName[] = "output.png";

inline constexpr char kMatrixOpenError[] = "filematr.dat: open file error\n";
inline constexpr char kTableOpenError[] = "output.txt: open file error\n";
inline constexpr char kReadDataError[] = "filematr.dat: read data error\n";
inline constexpr char kMemAllocError[] = "mem_alloc_err\n";
inline constexpr char kTableWriteError[] = "output.txt: write error\n";
inline constexpr char kPictureWriteError[] = "output.png: write error\n";

inline constexpr char kPictureWritten[] = "picture is output.png\n";
inline constexpr char kViewerNotStarted[] = "process notepad not created\n";
inline constexpr char kResults[] = "results are output.txt\n";
inline constexpr char kHoldPrompt[] = "Press Enter to continue . . . ";
inline constexpr char kTryHelp[] = "Try 'tritable --help'.\n";

inline constexpr char kClosingText[] = "\n\n\n close the window to continue\n";
