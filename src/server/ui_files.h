#pragma once
// The built front end compiled into the program (index.html at its root).

#include "core/embedded.h"

OMBREL_DECLARE_EMBEDDED(ui);
