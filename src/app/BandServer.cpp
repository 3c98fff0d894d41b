/*
 * Works out where the program and the bar's module lie on disk and adds a registration object for
 * the bar's class factory to RegisteredFactories(). That object is driven by the registration
 * step. UpdateRegistration passes the register or remove choice to the factory.
 * RegisterClassObject offers the factory in the process's class table and keeps the cookie, and
 * the destructor revokes the class object with that cookie.
 */
#include "app/BandServer.h"

#include <filesystem>
#include <memory>

#include "app/Registration.h"
#include "bar/TDeziBandFactory.h"
#include "bar/TDeziBar.h"
#include "platform/Error.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"

namespace korvane::app {
namespace {

namespace fs = std::filesystem;

// Any failure, such as a path that does not exist, gives "" instead of throwing.
std::string Canonical(const fs::path& path) {
  std::error_code error;
  const fs::path canonical = fs::canonical(path, error);
  return error ? "" : canonical.string();
}

class BandFactoryRegistration : public ClassFactoryRegistration {
 public:
  explicit BandFactoryRegistration(bar::BandServers servers)
      : factory_(com::ComPtr<bar::TDeziBandFactory>::Adopt(
            bar::TDeziBandFactory::Create(std::move(servers)))) {}
  // A cookie of 0 means the class was never offered, so nothing is revoked.
  ~BandFactoryRegistration() override {
    if (cookie_ != 0) com::CoRevokeClassObject(cookie_);
  }

  void UpdateRegistration(bool registering) override {
    factory_->UpdateBandRegistration(registering);
  }

  void RegisterClassObject() override {
    // A second call keeps the first offer rather than registering the class twice.
    if (cookie_ != 0) return;
    if (com::Failed(com::CoRegisterClassObject(bar::CLSID_DeziBar, factory_.Get(), &cookie_)))
      throw Error("The browser bar's class could not be offered.");
  }

 private:
  com::ComPtr<bar::TDeziBandFactory> factory_;
  com::DWORD cookie_ = 0;
};

}  // namespace

bar::BandServers BandServersOf(const std::string& programPath) {
  const fs::path program = Canonical(programPath);
  bar::BandServers servers{program.string(), ""};
  // The program's own folder is tried first and the first hit wins; e.g. /usr/bin/korvane tries
  // /usr/bin/<module>, then /usr/bin/../lib/korvane/<module>, which Canonical turns into
  // /usr/lib/korvane/<module>.
  for (const fs::path& folder : {program.parent_path(), program.parent_path() / "../lib/korvane"}) {
    const std::string module = Canonical(folder / bar::kModuleFileName);
    if (!module.empty() && fs::is_regular_file(module)) return {servers.executable, module};
  }
  // Reached when neither folder holds the module, so the module stays "".
  return servers;
}

void AddBandFactory(const std::string& programPath) {
  RegisteredFactories().push_back(
      std::make_unique<BandFactoryRegistration>(BandServersOf(programPath)));
}

}  // namespace korvane::app
