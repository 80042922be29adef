#pragma once

#include <any>

// One message queued for the next drain of the message bus.
struct DispatchData {
  int type = 0;
  std::any eventObject;  // may be empty
};
