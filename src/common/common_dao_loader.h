#pragma once

class dao_engine;

// What a task says when no Access engine can be loaded.
extern const char* const dao_library_missing_message;

// Loads the first Access engine version that works for the task, trying the version that
// opens every format (.accdb included) first, then the .mdb-only ones. False when none
// loads.
bool load_dao_version(dao_engine& engine);

// The same; when none loads, a level-1 tk_exception with dao_library_missing_message.
void require_dao_version(dao_engine& engine);
