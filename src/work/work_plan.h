#pragma once

#include <cstddef>
#include <cstdint>

// How the loader, the table writer and the picture share out their work
// among threads, and the sizes of the pieces they work in. A run makes one
// plan for the machine and hands it to the matrix, which loads and writes by
// it; tests make plans of their own with small pieces, so that small files
// reach every seam between them. The plain defaults keep all the work on the
// calling thread.
struct WorkPlan {
  // The machine's cores, at most fourteen, with the table's rounds taking
  // the same memory whatever the number of threads.
  static WorkPlan forThisMachine();

  unsigned threads = 1;                     // 1: all work on the calling thread
  std::size_t readBlock = 256 * 1024;       // file bytes the scanner reads at a time
  std::size_t readBatch = 2 * 1024 * 1024;  // file bytes of pairs in one batch
  std::uint32_t minPairs = 1u << 17;        // fewer pairs are read one at a time
  std::size_t tableFlush = 1u << 20;        // table bytes gathered before a write
  std::size_t tableShare = 256 * 1024;     // table bytes of one thread's share of a round
  std::uint64_t minTableBytes = 8u << 20;  // smaller tables are written on this thread
  // Tables with fewer entries than one for every this many cells of the
  // n-by-n square are written on this thread: blank cells cost nothing to format.
  std::uint64_t maxCellsPerEntry = 16;
  std::uint64_t minPictureEntries = 1u << 18;  // fewer are drawn on this thread
  // Bytes of a Matrix Market file's data read and parsed at a time.
  std::size_t marketBatch = 8u << 20;
  // Lines (or values) of a converted file that one thread formats at a time.
  std::size_t writeShare = 1u << 13;
};
