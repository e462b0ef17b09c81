// List and set helpers for long elements (and lists and sets of them).
// The system's "long" is 32 bits wide: use int32_t elements.
#pragma once

#include <cstdint>

#include "list_templates.h"
