#pragma once

#include <string>

// A program's findings about the file `name` without the name and the
// sentences, which are for people: "LINE:COLUMN: SEVERITY [KIND]" for each
// finding, the "more" notes and any other line as they are; a line about
// another file is marked so.
std::string reducedFindings(const std::string& console, const std::string& name);

// The text a check gives, made again from its JSON document with the
// program's own words for the summary and counts (`tiny` the T of --tiny, 0
// without it): a JSON check says what the text says. A document that is not
// JSON, or lacks what a check's document holds, throws JsonError.
std::string textOfJson(const std::string& document, double tiny);
