#pragma once

// The model file types: the models library's table when the build has it, otherwise the same
// table without readers or writers.
#if defined(FF_HAVE_MODEL_LIBRARY)
#include "exchange/models/model_formats.h"
#else
#include "exchange/model_format_fallback.h"
#endif
