/*
 * Loads assets by type and resource path, at once or through the background worker, and caches
 * those that were built. Both ways share the static ReadAndParse, which leaves m_cache and
 * m_pending alone and can therefore run on the worker, and Build, which fills the cache. An
 * asynchronous load starts in LoadLater, waits in m_pending and ends in Poll, which must keep
 * being called for requests to finish.
 */
#include "engine/assets/Resources.h"

#include "engine/app/Engine.h"
#include "engine/assets/PreloadedFiles.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/core/BackgroundWorker.h"
#include "engine/serialize/JsonDocument.h"

namespace engine {

Resources::Resources(Engine& engine) : m_engine(engine) {}

Resources::~Resources() {
  // A request that found its asset cached has no future, and waiting on an invalid one is
  // undefined.
  for (auto& request : m_pending)
    if (request->m_future.valid()) request->m_future.wait();
}

Resources& Resources::Current() { return Engine::Current().GetResources(); }

ResourceRequest::Parsed Resources::ReadAndParse(const AssetType& type, const std::string& resourcePath) {
  ResourceRequest::Parsed result;
  if (!ResourceRoots::IsSafe(resourcePath)) {
    result.error = "\"" + resourcePath + "\" is not a resource path";
    return result;
  }
  auto file = ResourceRoots::Resolve(resourcePath, type.extensions);
  if (!file) {
    result.error = "no " + type.name + " at resource path \"" + resourcePath + "\"";
    return result;
  }
  result.file = file->string();
  // Noted before the preloaded lookup, so a recording lists files that were served from memory
  // too.
  PreloadedFiles::Note(result.file);
  // Builds only read the shared forms, so one preloaded value serves every load of the file.
  if (type.form == AssetType::Form::JsonDocument)
    if (auto document = PreloadedFiles::Document(result.file)) {
      // The value is a shared_ptr<void>, which cannot take a pointer to const.
      result.value = std::const_pointer_cast<JsonDocument>(document);
      return result;
    }
  auto bytes = PreloadedFiles::Bytes(result.file);
  if (!bytes) {
    result.error = result.file + ": cannot read the file";
    return result;
  }
  if (type.form == AssetType::Form::Bytes)
    result.value = std::const_pointer_cast<std::vector<std::uint8_t>>(bytes);
  else
    result.value = type.parse(*bytes, result.file, result.error);
  if (!result.value && result.error.empty()) result.error = result.file + ": cannot parse";
  return result;
}

std::shared_ptr<Asset> Resources::Build(const AssetType& type, const std::string& resourcePath,
                                        ResourceRequest::Parsed parsed, std::string& error) {
  if (!parsed.value) {
    error = parsed.error;
    return nullptr;
  }
  auto asset = type.build(parsed.value, parsed.file, resourcePath, error);
  if (!asset) {
    if (error.empty()) error = parsed.file + ": cannot build " + type.name;
    return nullptr;
  }
  asset->SetOrigin(resourcePath, parsed.file);
  // Only successes are cached, so a failed load is tried afresh next time. The type is part of the
  // key: one path loaded as two types makes two entries.
  m_cache[{&type, resourcePath}] = asset;
  return asset;
}

std::shared_ptr<Asset> Resources::LoadNow(const AssetType& type, std::string_view resourcePath, std::string& error) {
  const std::string path(resourcePath);
  if (auto found = m_cache.find({&type, path}); found != m_cache.end()) return found->second;
  return Build(type, path, ReadAndParse(type, path), error);
}

std::shared_ptr<ResourceRequest> Resources::LoadLater(const AssetType& type, std::string_view resourcePath) {
  auto request = std::make_shared<ResourceRequest>();
  request->m_type = &type;
  request->m_path = std::string(resourcePath);
  request->MarkAsked(m_engine.GetClock());
  if (!m_cache.count({&type, request->m_path})) {
    const std::string path = request->m_path;
    // The task holds its own copy of the path but only a reference to the type, which must outlive
    // it.
    request->m_future = m_engine.GetWorker().Submit([&type, path] { return ReadAndParse(type, path); });
  }
  m_pending.push_back(request);
  return request;
}

void Resources::Poll() {
  const std::size_t count = m_pending.size();  // loads asked for by callbacks wait a frame
  for (std::size_t i = 0; i < count; ++i) {
    auto& request = m_pending[i];
    if (!request->MayAdvance(m_engine.GetClock())) continue;
    if (request->m_future.valid()) {
      if (!ResourceRequest::CanHandOver(request->m_future, m_engine.DeterministicHandOff())) {
        request->SetProgress(0.5f);
        continue;
      }
      auto parsed = request->m_future.get();
      std::string error;
      // Two requests for one path can both be reading; the second to arrive here drops its parse
      // and shares the first one's asset.
      if (auto cached = m_cache.find({request->m_type, request->m_path}); cached != m_cache.end())
        request->m_asset = cached->second;
      else
        request->m_asset = Build(*request->m_type, request->m_path, std::move(parsed), error);
      if (!request->m_asset) Log::Error(error);
      auto done = request;
      // Finish may run callbacks that load more and so reallocate m_pending: the slot is emptied
      // first and its reference not used again, while done keeps the request alive.
      request.reset();
      done->Finish(error);
    } else {
      // It was cached when asked for, but UnloadUnusedAssets may have dropped it since.
      auto cached = m_cache.find({request->m_type, request->m_path});
      if (cached != m_cache.end()) request->m_asset = cached->second;
      auto done = request;
      request.reset();
      done->Finish(done->m_asset ? std::string() : "\"" + done->m_path + "\" was unloaded before it was handed over");
    }
  }
  std::erase_if(m_pending, [](const std::shared_ptr<ResourceRequest>& r) { return r == nullptr; });
}

bool Resources::IsCached(const AssetType& type, std::string_view resourcePath) const {
  return m_cache.count({&type, std::string(resourcePath)}) > 0;
}

std::size_t Resources::UnloadUnusedAssets() {
  auto& cache = Current().m_cache;
  std::size_t dropped = 0;
  // Assets can hold other assets: repeat until nothing more goes.
  for (bool again = true; again;) {
    again = false;
    for (auto it = cache.begin(); it != cache.end();) {
      // A count of 1 is the cache's own pointer. If A holds B and B comes first, pass one drops A,
      // pass two B, and pass three finds nothing and ends: 2 returned.
      if (it->second.use_count() == 1) {
        it = cache.erase(it);
        ++dropped;
        again = true;
      } else {
        ++it;
      }
    }
  }
  return dropped;
}

}  // namespace engine
