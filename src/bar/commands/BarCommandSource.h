#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "bar/commands/BarCommandHost.h"
#include "platform/com/HResult.h"

namespace korvane::bar {

// The bar window's side of its commands: it gives each command its host when
// the command starts, and takes back the commands that wait when it goes.
class BarCommandSource {
 public:
  using HostProvider = std::function<BarCommandHost()>;

  explicit BarCommandSource(HostProvider provider);
  // Cancels, so that no waiting command outlives the window.
  ~BarCommandSource();
  BarCommandSource(const BarCommandSource&) = delete;
  BarCommandSource& operator=(const BarCommandSource&) = delete;

  // Commands asked for and not yet started never start; later requests are
  // accepted and dropped. A running command runs to its end.
  void Cancel();
  bool Cancelled() const { return provider_ == nullptr; }

 private:
  friend com::HRESULT BarBrowserInvoke(std::int32_t number, BarCommandSource& source);
  friend void PostAutomaticFill(BarCommandSource& source);
  // Posts `run` with the host of the moment it starts; nothing once cancelled.
  void Post(const char* name, std::function<void(BarCommandHost&)> run);

  // The automatic fill of the host page (RunAutomaticFill), in the same queue
  // as the commands, so it never runs inside one or beside one.
  void PostAutomaticFill(BarCommandSource& source);
  std::shared_ptr<HostProvider> provider_;
};

// The page's call of command `number`: S_OK for the eight commands, which
// wait in the process's command queue and run once the page's call has
// returned (a page that waits for its call cannot be read or written by the
// command); E_NOTIMPL for any other number. Nothing a command does reaches
// the page's call: its errors are shown by the queue.
com::HRESULT BarBrowserInvoke(std::int32_t number, BarCommandSource& source);

}  // namespace korvane::bar
