// Document export: what the rest of the library may call of it.
#pragma once

#include "export/base64_writers.h"
#include "export/mime_image_part.h"
