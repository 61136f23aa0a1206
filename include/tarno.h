// The exported interface of the library.
#pragma once
#include "tarno_api.h"
#include "RAZAviZiredod.h"
#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "KavelCollection.h"
#include "KavelRTItem.h"
#include "KavelRTChunk.h"
#include "KavelRTComparison.h"
