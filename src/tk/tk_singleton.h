#pragma once

#include "tk/tk_exception.h"

// One process-wide instance per class: the class derives from tk_singleton<itself>.
// A second construction, a destruction without an instance and a lookup without an
// instance are internal errors.
template <class T>
class tk_singleton {
  public:
    static bool exists() noexcept { return instance_ != nullptr; }

    static T* instance() {
        if (instance_ == nullptr) {
            throw tk_mail_assertion("..\\TK/tk_singl", 59);
        }
        return static_cast<T*>(instance_);
    }

    static T& ref() {
        if (instance_ == nullptr) {
            throw tk_mail_assertion("..\\TK/tk_singl", 66);
        }
        return *static_cast<T*>(instance_);
    }

    tk_singleton(const tk_singleton&) = delete;
    tk_singleton& operator=(const tk_singleton&) = delete;

  protected:
    tk_singleton() {
        if (instance_ != nullptr) {
            throw tk_mail_assertion("..\\TK/tk_singl", 35);
        }
        instance_ = this;
    }

    ~tk_singleton() noexcept(false) {
        if (instance_ == nullptr) {
            throw tk_mail_assertion("..\\TK/tk_singl", 46);
        }
        instance_ = nullptr;
    }

  private:
    // Kept as the base: the object is not yet a T while this constructor runs, so the
    // conversion to T waits for a lookup.
    static inline tk_singleton* instance_ = nullptr;
};
