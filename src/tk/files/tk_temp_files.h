#pragma once

#include <string>

// Files a run makes for itself only (the generated system database): they go to the
// user's temporary folder, never to the working directory, and they are removed when the
// process is interrupted, terminated or hung up, not only when it ends normally.

// $TMPDIR when it is an absolute path, /tmp otherwise. A folder that does not exist is
// not replaced by another: making the file there fails, as the user should learn.
std::string tk_temp_folder();

// Removes the file when a signal ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGPIPE, SIGALRM). The handlers are put in place on the first call, for each
// signal whose handling the program has left at the default; after removing the files they
// end the process by the same signal. At most a few files are kept at a time; a name beyond
// that or longer than PATH_MAX is left to the normal removal.
void tk_remove_on_signal(const std::string& path);
// The file was removed normally: the handler no longer needs to.
void tk_forget_on_signal(const std::string& path);
