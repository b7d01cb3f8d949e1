#pragma once

// mdbtools.h includes glib.h inside its extern "C" block, and glib.h pulls in C++ headers
// when compiled as C++; including glib.h first keeps those outside the block.
#include <glib.h>
#include <mdbtools.h>
