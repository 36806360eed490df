#pragma once

#include <string>

// What a terminal shows once it has been given `shown` (its line ends back
// to "\n", as a Session gives them): each line as it ends up after carriage
// returns and backspaces have put later text over earlier text, without the
// spaces at its end, which a terminal does not show; the lines joined by
// "\n". Other control characters stay as they are, so that they show in a
// comparison.
std::string screenOf(const std::string& shown);
