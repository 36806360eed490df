/*
 * Fits the plan to the machine: an unknown core count, reported as 0, becomes one thread, and 2
 * MiB of table is split among the threads, 512 KiB each for four.
 */
#include "work/work_plan.h"

#include <algorithm>
#include <thread>

WorkPlan WorkPlan::forThisMachine() {
  WorkPlan machine;
  machine.threads = std::clamp(std::thread::hardware_concurrency(), 1u, 14u);
  machine.tableShare = (2u << 20) / machine.threads;
  return machine;
}
