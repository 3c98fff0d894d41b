/*
 * Checks that each interface method sits at the virtual-table slot the platform expects, reading
 * the slot out of the method's member pointer. Derived interfaces go on counting after their
 * bases, so a method's slot depends on every method declared before it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/com/BandInterfaces.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ServiceProvider.h"
#include "platform/com/WebBrowser.h"

namespace korvane::com {
namespace {

// The slot a virtual method takes in its interface's table, read from its
// member pointer (the Itanium C++ ABI: 1 + the slot's byte offset). A host
// and a module built apart call each other through these tables, so an
// interface's methods must keep their places.
template <class Method>
std::ptrdiff_t SlotOf(Method method) {
  // Mirrors the Itanium layout of a member-function pointer: a pointer field, which for a virtual
  // method holds 1 plus the slot's byte offset, and a this-adjustment.
  struct Representation {
    std::ptrdiff_t pointer;
    std::ptrdiff_t adjustment;
  };
  // Fails the build if member pointers have a different size, where this reading would be wrong.
  static_assert(sizeof(Method) == sizeof(Representation));
  Representation representation;
  std::memcpy(&representation, &method, sizeof representation);
  // For example, on 64-bit the third slot is offset 24 and the pointer field holds 25; (25 − 1) /
  // 8 gives 3.
  return (representation.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct Slot {
  std::string method;
  std::ptrdiff_t slot;
  std::ptrdiff_t expected;
};

TEST(InterfaceSlotsTest, MethodsSitInTheirPlatformSlots) {
  // IUnknown's three methods take 0 to 2, so each derived interface starts at 3; IDeskBand's
  // inherited methods run from 3 to 7 and GetBandInfo takes 8. GetSizeMax sits at 7 in both
  // persistence interfaces, and Write is checked through IStream at slot 4.
  const Slot slots[] = {
      {"IUnknown::QueryInterface", SlotOf(&IUnknown::QueryInterface), 0},
      {"IUnknown::AddRef", SlotOf(&IUnknown::AddRef), 1},
      {"IUnknown::Release", SlotOf(&IUnknown::Release), 2},
      {"IDeskBand::GetWindow", SlotOf(&IDeskBand::GetWindow), 3},
      {"IDeskBand::ContextSensitiveHelp", SlotOf(&IDeskBand::ContextSensitiveHelp), 4},
      {"IDeskBand::ShowDW", SlotOf(&IDeskBand::ShowDW), 5},
      {"IDeskBand::CloseDW", SlotOf(&IDeskBand::CloseDW), 6},
      {"IDeskBand::ResizeBorderDW", SlotOf(&IDeskBand::ResizeBorderDW), 7},
      {"IDeskBand::GetBandInfo", SlotOf(&IDeskBand::GetBandInfo), 8},
      {"IInputObject::UIActivateIO", SlotOf(&IInputObject::UIActivateIO), 3},
      {"IInputObject::HasFocusIO", SlotOf(&IInputObject::HasFocusIO), 4},
      {"IInputObject::TranslateAcceleratorIO", SlotOf(&IInputObject::TranslateAcceleratorIO), 5},
      {"IInputObjectSite::OnFocusChangeIS", SlotOf(&IInputObjectSite::OnFocusChangeIS), 3},
      {"IObjectWithSite::SetSite", SlotOf(&IObjectWithSite::SetSite), 3},
      {"IObjectWithSite::GetSite", SlotOf(&IObjectWithSite::GetSite), 4},
      {"IPersistStreamInit::GetClassID", SlotOf(&IPersistStreamInit::GetClassID), 3},
      {"IPersistStreamInit::IsDirty", SlotOf(&IPersistStreamInit::IsDirty), 4},
      {"IPersistStreamInit::Load", SlotOf(&IPersistStreamInit::Load), 5},
      {"IPersistStreamInit::Save", SlotOf(&IPersistStreamInit::Save), 6},
      {"IPersistStreamInit::GetSizeMax", SlotOf(&IPersistStreamInit::GetSizeMax), 7},
      {"IPersistStreamInit::InitNew", SlotOf(&IPersistStreamInit::InitNew), 8},
      {"IPersistStream::GetSizeMax", SlotOf(&IPersistStream::GetSizeMax), 7},
      {"ISupportErrorInfo::InterfaceSupportsErrorInfo",
       SlotOf(&ISupportErrorInfo::InterfaceSupportsErrorInfo), 3},
      {"IClassFactory::CreateInstance", SlotOf(&IClassFactory::CreateInstance), 3},
      {"IClassFactory::LockServer", SlotOf(&IClassFactory::LockServer), 4},
      {"IServiceProvider::QueryService", SlotOf(&IServiceProvider::QueryService), 3},
      {"ISequentialStream::Write", SlotOf(&IStream::Write), 4},
  };
  for (const Slot& s : slots) EXPECT_EQ(s.slot, s.expected) << s.method;
}

}  // namespace
}  // namespace korvane::com
