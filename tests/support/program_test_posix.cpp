#include "support/program_test.h"

namespace {

// What the stand-in leaves when it starts: in bin, so that the run directory
// holds only what the program makes.
const char kViewerMark[] = "viewer-ran";

}  // namespace

ProgramTest::ProgramTest() : path_(bin.path().string()) { viewer(""); }

void ProgramTest::viewer(const std::string& script) const {
  const std::string mark = (bin.path() / kViewerMark).string();
  writeText(viewerFile(), "#!/bin/sh\n: >'" + mark + "'\n" + script);
  fs::permissions(viewerFile(), fs::perms::owner_all);
}

fs::path ProgramTest::viewerFile() const { return bin.path() / "less"; }

bool ProgramTest::viewerRan() const { return fs::exists(bin.path() / kViewerMark); }
