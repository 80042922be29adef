#include "engine/log/Log.h"

int main() {
  engine::Log::Info("bikerace");
  return 0;
}
