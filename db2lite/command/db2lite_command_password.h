// How the `db2lite` command asks for a password: never on its command line.
#pragma once

#include <string>

// Reads a password as the first line of standard input; at a terminal it prompts on
// standard error with echo off (and, when `confirm`, asks twice).
std::string db2lite_read_password(bool confirm);
