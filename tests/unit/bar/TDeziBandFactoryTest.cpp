/*
 * Tests the band's class factory and the module state behind it. BandModule::GetClassObject hands
 * out the factory, each CreateInstance makes a band, and InUse, CanUnloadNow and Unload track live
 * bands and server locks. The fixture swaps the module's startup and exit steps for counters and
 * gets a factory in its member initializer. Teardown releases that factory before unloading and
 * then restores the default steps.
 */
#include <gtest/gtest.h>

#include "bar/BandModule.h"
#include "bar/TDeziBandFactory.h"
#include "bar/TDeziBar.h"
#include "platform/com/ComPtr.h"
#include "unit/bar/BandFakes.h"

namespace korvane::bar {
namespace {

using namespace com;

// The module's steps are recorded; every test leaves the module unloaded.
class TDeziBandFactoryTest : public ::testing::Test {
 protected:
  TDeziBandFactoryTest() {
    // This runs after the factory member is initialized; startup is counted only once a band is
    // made.
    BandModule::SetSteps({[this] { ++startups; }, [this] { ++exits; }});
  }
  ~TDeziBandFactoryTest() override {
    // The factory goes first so Unload sees no reference from the fixture. Clearing the steps
    // afterwards keeps the module from calling lambdas that capture this destroyed fixture.
    factory.Reset();
    BandModule::Unload();
    BandModule::SetSteps({});
  }

  ComPtr<IClassFactory> ClassObject() {
    ComPtr<IClassFactory> classObject;
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function returning a value.
    EXPECT_EQ(
        BandModule::GetClassObject(CLSID_DeziBar, IID_IClassFactory, classObject.ReceiveVoid()),
        S_OK);
    return classObject;
  }

  int startups = 0;
  int exits = 0;
  ComPtr<IClassFactory> factory = ClassObject();
};

TEST_F(TDeziBandFactoryTest, RefusesAnOuterObjectAndNullOutPointers) {
  fakes::FakeBrowser outer;
  void* out = &outer;
  // Aggregation is refused and out is cleared. A null out gives E_POINTER, the outer object's
  // count stays 1, and no band is counted.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(outer.refs, 1u);
  EXPECT_EQ(BandModule::InUse(), 0);
  EXPECT_EQ(BandModule::GetClassObject(CLSID_DeziBar, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(TDeziBandFactoryTest, EachRequestMakesANewBandAskedForTheGivenInterface) {
  ComPtr<IDeskBand> first, second;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDeskBand, first.ReceiveVoid()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDeskBand, second.ReceiveVoid()), S_OK);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(BandModule::InUse(), 2);

  void* out = &first;
  // An interface the band lacks gives E_NOINTERFACE, clears out, and leaves InUse at 2 because the
  // new band was released.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IOleWindow, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(BandModule::InUse(), 2);  // the refused band is gone

  ComPtr<IUnknown> unknown;
  EXPECT_EQ(factory.As(unknown), S_OK);
  ComPtr<IDeskBand> notAFactoryInterface;
  EXPECT_EQ(factory.As(notAFactoryInterface), E_NOINTERFACE);
}

// The first band of the process starts the module once, whatever follows;
// the exit step waits until no band and no lock is left.
TEST_F(TDeziBandFactoryTest, TheFirstBandStartsTheModuleAndUnloadEndsIt) {
  ComPtr<IClassFactory> unknownClass;
  // An unknown class id is refused without starting the module.
  EXPECT_EQ(BandModule::GetClassObject(MakeGuid("{00000000-0000-0000-0000-000000000001}"),
                                       IID_IClassFactory, unknownClass.ReceiveVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(startups, 0);

  ComPtr<IDeskBand> first, second;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDeskBand, first.ReceiveVoid()), S_OK);
  ASSERT_EQ(ClassObject()->CreateInstance(nullptr, IID_IDeskBand, second.ReceiveVoid()), S_OK);
  EXPECT_EQ(startups, 1);
  EXPECT_EQ(BandModule::CanUnloadNow(), S_FALSE);
  // Unload with live bands returns S_FALSE and runs no exit.
  EXPECT_EQ(BandModule::Unload(), S_FALSE);
  EXPECT_EQ(exits, 0);

  first.Reset();
  second.Reset();
  // A server lock alone keeps the module loaded. Once bands and lock are gone, Unload runs exit
  // once; the second Unload returns S_OK without another exit.
  EXPECT_EQ(factory->LockServer(1), S_OK);
  EXPECT_EQ(BandModule::CanUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(0), S_OK);
  EXPECT_EQ(BandModule::CanUnloadNow(), S_OK);
  EXPECT_EQ(BandModule::Unload(), S_OK);
  EXPECT_EQ(BandModule::Unload(), S_OK);
  EXPECT_EQ(exits, 1);
}

TEST_F(TDeziBandFactoryTest, AFailingStartupMakesNoBand) {
  BandModule::SetSteps({[] { throw std::runtime_error("no store"); }, [this] { ++exits; }});
  void* out = &startups;
  // A throwing startup becomes E_FAIL, clears out, counts no band, and leaves the module not
  // started.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(BandModule::InUse(), 0);
  EXPECT_FALSE(BandModule::Started());
}

}  // namespace
}  // namespace korvane::bar
