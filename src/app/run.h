#pragma once

#include "app/options.h"

// The whole run: load, write the table, show it, say where it is; or only the
// usage or the version when the options ask for them.
int runTritable(const Options& options);
