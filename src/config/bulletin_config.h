#pragma once

#include "base/number.h"
#include "base/text.h"

namespace mosswick {

// The seven values of the configuration file, in file order.
struct BulletinConfig {
  Text bbsName;
  Text workDirectory;
  Text displayDirectory;
  Single sysopSpeed = 0;
  Text plainBulletinName;
  Text colourBulletinName;
  Single resumeNumber = 0;
};

}  // namespace mosswick
