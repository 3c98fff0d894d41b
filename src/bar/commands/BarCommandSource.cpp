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

com::HRESULT BarBrowserInvoke(std::int32_t number, BarCommandSource& source) {
  const char* name = BarCommandName(number);
  if (name == nullptr) return com::E_NOTIMPL;
  if (source.Cancelled()) return com::S_OK;
  std::weak_ptr<BarCommandSource::HostProvider> provider = source.provider_;
  ui::ProcessCommandQueue().PostCommand(name, [provider, number] {
    BarCommandHost host;
    {
      const std::shared_ptr<BarCommandSource::HostProvider> alive = provider.lock();
      if (!alive) return;
      host = (*alive)();
    }
    RunBarCommand(number, host);
  });
  return com::S_OK;
}

}  // namespace korvane::bar
