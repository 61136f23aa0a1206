// The HTML renderer: what the rest of the library may call of it.
#pragma once

#include "render/text_services.h"
