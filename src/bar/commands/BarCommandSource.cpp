/*
 * Holds the window's host provider in a shared pointer that queued commands watch only weakly, so
 * Cancel or destruction turns every waiting command into a no-op. BarBrowserInvoke and
 * PostAutomaticFill both go through Post, which builds the host only when the queued command
 * starts.
 */
#include "bar/commands/BarCommandSource.h"

#include <utility>

#include "bar/commands/BarCommandNames.h"
#include "bar/commands/BarCommands.h"
#include "platform/ui/CommandQueue.h"

namespace korvane::bar {

BarCommandSource::BarCommandSource(HostProvider provider)
    : provider_(std::make_shared<HostProvider>(std::move(provider))) {}

BarCommandSource::~BarCommandSource() {
  Cancel();
}

void BarCommandSource::Cancel() {
  provider_.reset();
}

void BarCommandSource::Post(const char* name, std::function<void(BarCommandHost&)> run) {
  if (Cancelled()) return;
  std::weak_ptr<HostProvider> provider = provider_;
  ui::ProcessCommandQueue().PostCommand(name, [provider, run = std::move(run)] {
    BarCommandHost host;
    {
      // The lock lasts only while the host is built, so a Cancel during run does not keep the
      // provider alive.
      const std::shared_ptr<HostProvider> alive = provider.lock();
      if (!alive) return;
      host = (*alive)();
    }
    run(host);
  });
}

com::HRESULT BarBrowserInvoke(std::int32_t number, BarCommandSource& source) {
  const char* name = BarCommandName(number);
  if (name == nullptr) return com::E_NOTIMPL;
  source.Post(name, [number](BarCommandHost& host) { RunBarCommand(number, host); });
  return com::S_OK;
}

void PostAutomaticFill(BarCommandSource& source) {
  source.Post(kAutomaticFillName, RunAutomaticFill);
}

}  // namespace korvane::bar
