#pragma once

// Whether this allocation is to fail. A program that links
// tritable_failing_new_operators (support/failing_new.cpp, its operator new and
// delete in place of the library's) defines it; every form of operator new,
// the nothrow ones too, asks it once per allocation.
bool allocationFails();
