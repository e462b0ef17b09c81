// List and set helpers for String elements (and lists of them).
#pragma once

#include "Stringpp.h"
#include "list_templates.h"
