#include "framework/EventSystemManager.h"

#include <algorithm>
#include <utility>

void EventSystemManager::RegisterEvent(int type, HandleEvent handle) {
  m_handles[type].handles.push_back(std::move(handle));
}

void EventSystemManager::UnRegisterEvent(int type, const HandleEvent& handle) {
  auto found = m_handles.find(type);
  if (found == m_handles.end()) return;
  HandlerList& list = found->second;
  auto it = std::find_if(list.handles.begin(), list.handles.end(),
                         [&](const HandleEvent& each) { return each && each == handle; });
  if (it == list.handles.end()) return;
  if (list.deliveries > 0) {
    // Erasing now would shift the later handlers under the walking position and one would miss
    // the message; leave a hole and compact when the delivery ends.
    *it = HandleEvent{};
    list.holes = true;
  } else {
    list.handles.erase(it);
  }
}

void EventSystemManager::DispatchNow(int type, const std::any& eventObject) {
  auto found = m_handles.find(type);
  if (found == m_handles.end()) return;
  HandlerList& list = found->second;
  ++list.deliveries;
  // The length is read again before every step so that handlers appended meanwhile are called.
  for (std::size_t i = 0; i < list.handles.size(); ++i) {
    HandleEvent handle = list.handles[i];  // the vector may grow while the handler runs
    if (handle) handle(type, eventObject);
  }
  if (--list.deliveries == 0 && list.holes) {
    std::erase_if(list.handles, [](const HandleEvent& each) { return !each; });
    list.holes = false;
  }
}

void EventSystemManager::Dispatch(int type, std::any eventObject) {
  m_dispatchDatas.push_back(DispatchData{type, std::move(eventObject)});
}

void EventSystemManager::OnUpdate(float, float) {
  if (m_dispatchDatas.empty()) return;
  // Messages queued by handlers during the drain are appended and delivered in the same drain.
  for (std::size_t i = 0; i < m_dispatchDatas.size(); ++i) {
    DispatchData data = std::move(m_dispatchDatas[i]);
    DispatchNow(data.type, data.eventObject);
  }
  m_dispatchDatas.clear();
}

std::size_t EventSystemManager::HandlerCount(int type) const {
  auto found = m_handles.find(type);
  if (found == m_handles.end()) return 0;
  return static_cast<std::size_t>(
      std::count_if(found->second.handles.begin(), found->second.handles.end(), [](const HandleEvent& h) { return static_cast<bool>(h); }));
}

std::size_t EventSystemManager::TotalHandlerCount() const {
  std::size_t total = 0;
  for (const auto& [type, list] : m_handles) total += HandlerCount(type);
  return total;
}
