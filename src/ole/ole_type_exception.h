#pragma once

#include "tk/tk_exception.h"

// A text that cannot become a value of the requested type by the general type change.
class ole_type_exception : public tk_exception {
  public:
    ole_type_exception() : tk_exception("The operating type is not supported yet", level_fatal) {}
};
