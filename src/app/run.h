#pragma once

#include "app/options.h"
#include "matrix/lower_matrix.h"
#include "platform/progress.h"

// The whole run by `plan`: load, write the table, show it, say where it is;
// or only the usage or the version, or the check, when the options ask for
// them. Long work shows how far it has come by `progress` where a person
// watches standard error. Returns the exit status: 2 for a command line the
// program does not take.
int runTritable(const Options& options, const WorkPlan& plan,
                const ProgressPlan& progress);

// Writes the table and, when the options ask for it, the picture: 0 when they
// are on disk; otherwise 1, after the failure's message and the hold.
int writeResults(LowerMatrix& ob, const Options& options, const WorkPlan& plan);

// Ends a run that cannot give its results, which nothing is shown of: the
// message, the hold, and 1 for the exit status.
int stopRun(const char* message);
