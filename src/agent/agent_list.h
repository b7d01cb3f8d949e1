// --list: what an Access database holds, as a table list names it.
#pragma once

#include <cstdio>

#include "common/common_mervane_convertor.h"

// Prints each table and each saved query of the source database on a line of its own: its
// name, a tab, then "table, N rows" (the count its definition keeps) or the query's kind.
// The names are those a table list takes (`cut -f1` makes one). Opens the database as a
// run does, with its password and workgroup; errors go through the error policy. Returns
// the exit code.
int agent_list(mervane_convertor& converter, std::FILE* out);
