// The driver's preparation of an action before the walk.
#pragma once
#include "platform/types.h"

struct rtaction_info;

// 0, or the status of a preparation whose failure ends the operation.
[[nodiscard]] plat::STATUS PrepareAction(rtaction_info* context);
