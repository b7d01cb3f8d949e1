#pragma once

#include <cstdint>
#include <string>

#include "tk/tk_exception.h"

class jet_exception;

// A failed call into the Access engine. It carries the description and the number of the
// engine's most recent error (DBEngine.Errors(0)); the code is the DAO category (65536)
// plus the low 16 bits of the number, which is how the error-message map knows it.
//
// The constructor reads the engine's error list. When there is none to read (the engine
// has no version loaded yet) it throws a level-1 tk_exception with the default message in
// place of itself, so `throw dao_exception()` always reports the most specific failure
// that can be known. Constructing one while no dao_engine exists is an internal error.
class dao_exception : public tk_exception {
  public:
    static constexpr std::int32_t category = 0x10000;

    dao_exception();

    std::int32_t number() const noexcept { return number_; }

  private:
    std::int32_t number_ = 0;
};

// Records a failure of the layers below in the engine's error list (so that the list
// reads as DAO's would after the same failure) and throws it as a dao_exception.
[[noreturn]] void dao_raise(std::int32_t number, const std::string& description);

// Runs an engine call and turns the engine's and the query layer's failures into
// dao_exception; any other exception passes through unchanged.
template <class Call>
decltype(auto) dao_call(Call&& call);

// Implementation detail of dao_call, kept out of line so that the template stays small.
[[noreturn]] void dao_rethrow_current();

template <class Call>
decltype(auto) dao_call(Call&& call) {
    try {
        return call();
    } catch (const tk_exception&) {
        dao_rethrow_current();
    }
}
