/*
 * Builds the plan for people purely from ProgressPlan's own default values.
 */
#include "platform/progress.h"

ProgressPlan ProgressPlan::forPeople() { return ProgressPlan{}; }
