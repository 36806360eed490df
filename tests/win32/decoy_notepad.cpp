#include <fstream>

// Lies beside the user's data as "notepad.exe": a run must start the system's
// own Notepad, never this. It leaves a mark and ends at once.
int main() {
  std::ofstream("decoy_ran.txt") << "ran\n";
  return 0;
}
