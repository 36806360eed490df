#pragma once

// The program's fixed texts: the names of its files, what it says on the
// console, and the table's closing text. Written here once and used from
// here everywhere; the tests keep their own copy to hold the program to.

// The files, in the working directory.
inline constexpr char kMatrixFileName[] = "filematr.dat";
inline constexpr char kTableFileName[] = "output.txt";
inline constexpr char kPictureFileName[] = "output.png";

// Failures that end a run: the message, then the hold, then status 1. Of the
// matrix file, and of OUT of a conversion, the message is the file's name
// (printable.h), then one of these ends.
inline constexpr char kOpenErrorEnd[] = ": open file error\n";
inline constexpr char kReadDataErrorEnd[] = ": read data error\n";
inline constexpr char kWriteErrorEnd[] = ": write error\n";
inline constexpr char kTableOpenError[] = "output.txt: open file error\n";
inline constexpr char kMemAllocError[] = "mem_alloc_err\n";
inline constexpr char kTableWriteError[] = "output.txt: write error\n";
inline constexpr char kPictureWriteError[] = "output.png: write error\n";

// What a run says on its way: a zero report is "/nA" (off the diagonal) or
// "/nD" (on it), the row, ",", the column, then kZeroReportEnd.
inline constexpr char kZeroReportStart[] = "/n";
inline constexpr char kZeroReportEnd[] = " = 0.0 - error!!!!!!!!!!!!!!!!\n";
inline constexpr char kPictureWritten[] = "picture is output.png\n";
inline constexpr char kViewerNotStarted[] = "process notepad not created\n";
inline constexpr char kResults[] = "results are output.txt\n";

// The head of the Matrix Market file a conversion writes, whose comment
// names the file it came from.
inline constexpr char kMarketHead[] = "%%MatrixMarket matrix coordinate real symmetric\n";
inline constexpr char kMarketComment[] = "% tritable: converted from ";

// The progress line on a terminal: kProgressStart, what is being done (the
// matrix file's name after kReading), how far it has come.
inline constexpr char kProgressStart[] = "tritable: ";
inline constexpr char kReading[] = "reading ";
inline constexpr char kWritingTable[] = "writing output.txt";

// The table's last lines, addressed to whoever reads it in the viewer.
inline constexpr char kClosingText[] = "\n\n\n close the window to continue\n";

// The hold where the program itself asks for a key (POSIX terminals).
inline constexpr char kHoldPrompt[] = "Press Enter to continue . . . ";

// The command line: what --help prints, and what a command line the program
// does not take gets: kUsageErrorStart, what is wrong, then kTryHelp.
inline constexpr char kUsage[] =
    "Usage: tritable [--picture] [--input FILE]\n"
    "       tritable --check [--picture] [FILE...]\n"
    "       tritable --convert [--lower] IN OUT\n"
    "Reads the matrix file filematr.dat in the working directory, writes its\n"
    "lower triangle and diagonal as a table to output.txt, reports every stored\n"
    "value that is exactly zero, shows the table and waits until the viewer is\n"
    "closed. tritable --check writes no table: it says where files have what a\n"
    "run refuses, and what a run accepts that looks like a mistake (stored zeros).\n"
    "tritable --convert writes IN, a Matrix Market file or a matrix file, as\n"
    "the other.\n"
    "\n"
    "  --picture       also write output.png, a picture of the stored entries\n"
    "                  with every stored zero in red, before the table is shown\n"
    "  --input FILE, -i FILE\n"
    "                  read FILE in place of filematr.dat; output.txt and\n"
    "                  output.png are written in the working directory as ever\n"
    "  --check         check each FILE (default: filematr.dat): print what is\n"
    "                  wrong in it and where, then a summary; write no file but,\n"
    "                  with --picture and one FILE, output.png\n"
    "  --convert       convert IN to OUT: Matrix Market (IN begins with\n"
    "                  %%MatrixMarket) to a matrix file, any other IN, read\n"
    "                  as a run reads filematr.dat, to Matrix Market; OUT\n"
    "                  takes its place only once it is complete\n"
    "  --lower         with --convert, of a general Matrix Market matrix: take\n"
    "                  the lower triangle and the diagonal, leave out the rest\n"
    "  --help, -h, /?  print this text and end\n"
    "  --version       print the version and end\n"
    "  --              end the options: every argument after it is a FILE\n"
    "\n"
    "The manual: man -l man/tritable.1 in the source tree, before anything is\n"
    "installed; man tritable once the program is installed with its manual page\n"
    "(the Debian package, cmake --install); on Windows, README.md beside\n"
    "tritable.exe in its zip.\n";

inline constexpr char kTryHelp[] = "Try 'tritable --help'.\n";
inline constexpr char kUsageErrorStart[] = "tritable: ";
inline constexpr char kUnknownOption[] = "unknown option ";
inline constexpr char kPictureOfOneFile[] = "--check --picture takes one file";
inline constexpr char kConvertTakesTwoFiles[] = "--convert takes two files, IN and OUT";
inline constexpr char kConvertAlone[] = "--convert goes with no --check or --picture";
inline constexpr char kLowerWithConvert[] = "--lower goes with --convert only";
inline constexpr char kInputTakesAFile[] = "--input takes a file: --input FILE";
inline constexpr char kInputOnce[] = "--input goes once";
inline constexpr char kInputAlone[] = "--input goes with no --check or --convert";
// Then the longest name the matrix's fileName holds, then kInputNameEnd.
inline constexpr char kInputNameTooLong[] = "--input takes a name of at most ";
inline constexpr char kInputNameEnd[] = " bytes";
