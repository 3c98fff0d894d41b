/*
 * Loads the built band module by absolute path beside the test program and reaches it only through
 * its exported entry points. The fixture opens the module in its constructor and closes it in its
 * destructor; a failed open leaves the handle null, which the test asserts first, with dlerror's
 * text. The test gets the class factory, creates bands, queries their interfaces, and checks that
 * the module refuses to unload while any reference it handed out lives. A temporary environment
 * gives the settings store its own file to write.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bar/TDeziBar.h"
#include "platform/com/BandInterfaces.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ModuleEntry.h"
#include "support/TempEnvironment.h"

namespace korvane::bar {
namespace {

using namespace com;

// The module as a browser loads it: by absolute path, beside the program.
class BandModuleTest : public ::testing::Test {
 protected:
  BandModuleTest() {
    const std::string path =
        (std::filesystem::path(KORVANE_PROGRAM).parent_path() / kModuleFileName).string();
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call; RTLD_NODELETE keeps the code mapped after dlclose.
    module_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  }
  ~BandModuleTest() override {
    if (module_ != nullptr) ::dlclose(module_);
  }

  template <class Function>
  Function Entry(const char* name) {
    // dlsym yields null for a name the module does not export, so each pointer is asserted before
    // use.
    return reinterpret_cast<Function>(::dlsym(module_, name));
  }

  test::TempEnvironment env;
  void* module_ = nullptr;
};

TEST_F(BandModuleTest, ServesTheBandThroughItsEntryPointsAlone) {
  ASSERT_NE(module_, nullptr) << ::dlerror();
  const auto getClassObject = Entry<DllGetClassObjectFunction>(kDllGetClassObject);
  const auto canUnloadNow = Entry<DllCanUnloadNowFunction>(kDllCanUnloadNow);
  const auto unload = Entry<DllModuleUnloadFunction>(kDllModuleUnload);
  ASSERT_NE(getClassObject, nullptr);
  ASSERT_NE(canUnloadNow, nullptr);
  ASSERT_NE(unload, nullptr);
  // Its own code stays inside: the settings store's start-up is not exported.
  EXPECT_EQ(::dlsym(module_, "_ZN7korvane8settings15SettingsStartupEv"), nullptr);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(CLSID_DeziBar, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
  ComPtr<IDeskBand> band;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDeskBand, band.ReceiveVoid()), S_OK);
  ComPtr<IObjectWithSite> withSite;
  ComPtr<IInputObject> input;
  ComPtr<IPersistStreamInit> persist;
  ComPtr<IOleWindow> window;
  EXPECT_EQ(band.As(withSite), S_OK);
  EXPECT_EQ(band.As(input), S_OK);
  ASSERT_EQ(band.As(persist), S_OK);
  EXPECT_EQ(band.As(window), E_NOINTERFACE);
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_DeziBar);
  EXPECT_EQ(input->HasFocusIO(), S_FALSE);

  // The first band started the module's settings store, which wrote its
  // file; the second band shares that store and starts nothing.
  ASSERT_TRUE(std::filesystem::exists(env.SettingsFile()));
  // With the file gone, its reappearance would show that the second band started the store again.
  std::filesystem::remove(env.SettingsFile());
  ComPtr<IUnknown> second;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, second.ReceiveVoid()), S_OK);
  EXPECT_FALSE(std::filesystem::exists(env.SettingsFile()));

  // Any live reference keeps both answers at S_FALSE; only after every pointer is reset do they
  // become S_OK.
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  EXPECT_EQ(unload(), S_FALSE);
  second.Reset();
  withSite.Reset();
  input.Reset();
  persist.Reset();
  band.Reset();
  factory.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
  EXPECT_EQ(unload(), S_OK);
}

}  // namespace
}  // namespace korvane::bar
