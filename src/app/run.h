#pragma once

// The whole run: load, write the table, show it, say where it is.
int runTritable();
