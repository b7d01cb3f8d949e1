#pragma once

#include <string>

// libmdb prints its warnings and errors to stderr (and, when it dumps a structure it does
// not understand, to stdout), with no way to redirect them. While a scope of this class is
// alive, both streams of the C library point at a private stream; when the outermost
// scope ends, whatever arrived is written to the trace log, never to the user's console.
// The switch costs two pointer stores, so it may wrap per-page work.
//
// The streams are process-wide: another thread writing to stdout or stderr while a scope
// is open would be captured too. The engine is used by one thread at a time, and scopes
// are kept short for that reason (never around a whole table scan).
class jet_libmdb_output {
  public:
    jet_libmdb_output();
    ~jet_libmdb_output();

    jet_libmdb_output(const jet_libmdb_output&) = delete;
    jet_libmdb_output& operator=(const jet_libmdb_output&) = delete;

    // The last line libmdb printed in this process (empty when none): lets an error
    // message say what libmdb complained about.
    static std::string last_message();
    // Forgets the last message, so that a later check sees only new complaints.
    static void forget_last_message();
};
