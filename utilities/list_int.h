// List and set helpers for int elements (and lists of them).
#pragma once

#include "list_templates.h"
