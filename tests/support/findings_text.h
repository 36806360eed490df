#pragma once

#include <string>

// A program's findings about the file `name` without the name and the
// sentences, which are for people: "LINE:COLUMN: SEVERITY [KIND]" for each
// finding, the "more" notes and any other line as they are; a line about
// another file is marked so.
std::string reducedFindings(const std::string& console, const std::string& name);
