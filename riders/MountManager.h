#pragma once

// Kept for the mounts' family; it holds nothing and nothing uses it yet.
class MountManager {
 public:
  MountManager() = default;
};
