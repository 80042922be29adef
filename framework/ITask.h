#pragma once

// A unit of background work handed to an agent.
class ITask {
 public:
  virtual ~ITask() = default;
};
