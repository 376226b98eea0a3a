#pragma once
// Host files of a drive reached through the drive's root directory handle
// (platform/formats/host_beneath.h, which the packaging side shares): the
// kernel resolves every path beneath that handle in the same call that
// opens it, so no name swapped on the way can lead out of the drive's
// folder. Paths here are relative to the root, "/" separated; "" is the
// root itself.
#include "platform/formats/host_beneath.h"

namespace pc::dos {

using pc::join_rel;
using pc::Links;
using pc::open_beneath;
using pc::stat_beneath;
using pc::UniqueFd;

}  // namespace pc::dos
