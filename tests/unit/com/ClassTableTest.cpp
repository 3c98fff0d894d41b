/*
 * Tests for the class-object table: CoRegisterClassObject, CoGetClassObject and
 * CoRevokeClassObject, driven with CountedObject so that each reference the table takes or drops
 * shows as a plain counter.
 */
#include <gtest/gtest.h>

#include "platform/com/ClassTable.h"

namespace korvane::com {
namespace {

constexpr CLSID kClass = MakeGuid("{11111111-2222-3333-4444-555555555555}");

// An object that only counts its references and answers IUnknown.
class CountedObject : public IUnknown {
 public:
  virtual ~CountedObject() = default;
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    *out = iid == IID_IUnknown ? this : nullptr;
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // Release never deletes; the objects live on the stack and the count starts at 1 for that owner.
  ULONG AddRef() noexcept override { return ++count; }
  ULONG Release() noexcept override { return --count; }
  ULONG count = 1;
};

TEST(ClassTableTest, OffersOneObjectPerClassUntilRevoked) {
  CountedObject object, other;
  DWORD cookie = 0, second = 0;
  // Registering takes one reference (count 2); a second object for the same class is refused with
  // CO_E_OBJISREG and is never referenced.
  ASSERT_EQ(CoRegisterClassObject(kClass, &object, &cookie), S_OK);
  EXPECT_EQ(object.count, 2u);
  EXPECT_EQ(CoRegisterClassObject(kClass, &other, &second), CO_E_OBJISREG);
  EXPECT_EQ(other.count, 1u);

  void* out = &other;
  ASSERT_EQ(CoGetClassObject(kClass, IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(&object));
  // Drops the reference CoGetClassObject added.
  object.Release();
  // An interface the object does not answer gives E_NOINTERFACE and clears out.
  EXPECT_EQ(CoGetClassObject(kClass, MakeGuid("{00000001-0000-0000-C000-000000000046}"), &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  // Revoking releases the table's reference. A second revoke of that cookie answers
  // CO_E_OBJNOTREG, and a later lookup answers REGDB_E_CLASSNOTREG with out cleared.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(object.count, 1u);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  out = &other;
  EXPECT_EQ(CoGetClassObject(kClass, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
}

TEST(ClassTableTest, NullPointersAnswerEPointer) {
  CountedObject object;
  // A null cookie pointer is refused before the object is referenced, so the count stays 1.
  EXPECT_EQ(CoRegisterClassObject(kClass, &object, nullptr), E_POINTER);
  EXPECT_EQ(CoGetClassObject(kClass, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(object.count, 1u);
}

}  // namespace
}  // namespace korvane::com
