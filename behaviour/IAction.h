#pragma once

// Work a behaviour node runs on every update of it; the caller that builds a graph supplies it.
class IAction {
 public:
  virtual ~IAction() = default;
  virtual bool DoAction() = 0;
};
