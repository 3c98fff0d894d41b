/*
 * Declares the band-protocol interfaces as abstract classes whose methods are all pure virtual,
 * noexcept and answer an HRESULT. Each class carries a static kIid bound to its identifier below,
 * and ComPtr::As uses it to ask an object for that interface through QueryInterface. Inheritance
 * forms three chains: IOleWindow to IDockingWindow to IDeskBand, ISequentialStream to IStream, and
 * IPersist to IPersistStream. IPersistStreamInit stands beside IPersistStream rather than under
 * it. Destructors are protected, so an object's lifetime is governed by the reference counting of
 * IUnknown.
 */
#pragma once

#include "platform/com/IUnknown.h"

// The interfaces of the band protocol between a browser window and a bar it
// hosts, and those a band object answers beside them. Methods are in slot
// order; each interface lists only its own, after its base's.
namespace korvane::com {

// Every identifier is parsed at compile time by MakeGuid, so a malformed text stops the build
// instead of yielding a wrong value at run time.
inline constexpr IID IID_IOleWindow = MakeGuid("{00000114-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDockingWindow = MakeGuid("{012DD920-7B26-11D0-8CA9-00A0C92DBFE8}");
inline constexpr IID IID_IDeskBand = MakeGuid("{EB0FE172-1A3A-11D0-89B3-00A0C90A90AC}");
inline constexpr IID IID_IInputObject = MakeGuid("{68284FAA-6A48-11D0-8C78-00C04FD918B4}");
inline constexpr IID IID_IInputObjectSite = MakeGuid("{F1DB8392-7331-11D0-8C99-00A0C92DBFE8}");
inline constexpr IID IID_IObjectWithSite = MakeGuid("{FC4801A3-2BA9-11CF-A229-00AA003D7352}");
inline constexpr IID IID_IPersist = MakeGuid("{0000010C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistStream = MakeGuid("{00000109-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistStreamInit = MakeGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
inline constexpr IID IID_ISequentialStream = MakeGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
inline constexpr IID IID_IStream = MakeGuid("{0000000C-0000-0000-C000-000000000046}");
inline constexpr IID IID_ISupportErrorInfo = MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");

class IOleWindow : public IUnknown {
 public:
  // A reference to the namespace constant; a derived interface declares its own kIid, which hides
  // its base's, so U::kIid always names the most derived interface asked for.
  static constexpr const IID& kIid = IID_IOleWindow;
  virtual HRESULT GetWindow(HWND* window) noexcept = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enterMode) noexcept = 0;

 protected:
  // Protected and non-virtual: code holding only an interface pointer cannot delete the object,
  // and no destructor entry is added to the virtual table, so the slots stay exactly the methods
  // listed.
  ~IOleWindow() = default;
};

class IDockingWindow : public IOleWindow {
 public:
  static constexpr const IID& kIid = IID_IDockingWindow;
  virtual HRESULT ShowDW(BOOL show) noexcept = 0;
  virtual HRESULT CloseDW(DWORD reserved) noexcept = 0;
  virtual HRESULT ResizeBorderDW(const RECT* border, IUnknown* toolbarSite,
                                 BOOL reserved) noexcept = 0;

 protected:
  ~IDockingWindow() = default;
};

// What GetBandInfo fills: the parts the mask names.
inline constexpr DWORD DBIM_MINSIZE = 0x1;
// Each mask value is a separate bit, so several combine with |; minimum size and title together
// are 0x1 | 0x10 = 0x11.
inline constexpr DWORD DBIM_MAXSIZE = 0x2;
inline constexpr DWORD DBIM_INTEGRAL = 0x4;
inline constexpr DWORD DBIM_ACTUAL = 0x8;
inline constexpr DWORD DBIM_TITLE = 0x10;
inline constexpr DWORD DBIM_MODEFLAGS = 0x20;
inline constexpr DWORD DBIM_BKCOLOR = 0x40;

// Zero, so it sets no bit in dwModeFlags; it is the value left when no other mode flag is given.
inline constexpr DWORD DBIMF_NORMAL = 0x0;

struct DESKBANDINFO {
  DWORD dwMask = 0;
  POINTL ptMinSize;
  POINTL ptMaxSize;
  POINTL ptIntegral;  // sizing steps; 0 means not resizable that way
  POINTL ptActual;
  // Zero-filled at construction, so a title that is never written reads as an empty string.
  WCHAR wszTitle[256] = {};
  DWORD dwModeFlags = 0;
  COLORREF crBkgnd = 0;
};

class IDeskBand : public IDockingWindow {
 public:
  static constexpr const IID& kIid = IID_IDeskBand;
  virtual HRESULT GetBandInfo(DWORD bandId, DWORD viewMode, DESKBANDINFO* info) noexcept = 0;

 protected:
  ~IDeskBand() = default;
};

class IInputObject : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IInputObject;
  virtual HRESULT UIActivateIO(BOOL activate, MSG* message) noexcept = 0;
  virtual HRESULT HasFocusIO() noexcept = 0;
  virtual HRESULT TranslateAcceleratorIO(MSG* message) noexcept = 0;

 protected:
  ~IInputObject() = default;
};

class IInputObjectSite : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IInputObjectSite;
  virtual HRESULT OnFocusChangeIS(IUnknown* object, BOOL setFocus) noexcept = 0;

 protected:
  ~IInputObjectSite() = default;
};

class IObjectWithSite : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IObjectWithSite;
  virtual HRESULT SetSite(IUnknown* site) noexcept = 0;
  virtual HRESULT GetSite(REFIID iid, void** out) noexcept = 0;

 protected:
  ~IObjectWithSite() = default;
};

class ISequentialStream : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_ISequentialStream;
  virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) noexcept = 0;
  virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) noexcept = 0;

 protected:
  ~ISequentialStream() = default;
};

// A stream as far as this system goes: reading and writing in sequence.
class IStream : public ISequentialStream {
 public:
  // Adds no methods, so its slots are exactly ISequentialStream's Read and Write; only the
  // identifier tells it apart.
  static constexpr const IID& kIid = IID_IStream;

 protected:
  ~IStream() = default;
};

class IPersist : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_IPersist;
  virtual HRESULT GetClassID(CLSID* clsid) noexcept = 0;

 protected:
  ~IPersist() = default;
};

class IPersistStream : public IPersist {
 public:
  static constexpr const IID& kIid = IID_IPersistStream;
  virtual HRESULT IsDirty() noexcept = 0;
  virtual HRESULT Load(IStream* stream) noexcept = 0;
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) noexcept = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) noexcept = 0;

 protected:
  ~IPersistStream() = default;
};

// Derives from IPersist, not IPersistStream, and declares the four stream methods again so they
// fill the same slots after GetClassID, with InitNew after them. An IPersistStreamInit pointer
// therefore does not convert to IPersistStream in C++; QueryInterface must be used.
class IPersistStreamInit : public IPersist {
 public:
  static constexpr const IID& kIid = IID_IPersistStreamInit;
  virtual HRESULT IsDirty() noexcept = 0;
  virtual HRESULT Load(IStream* stream) noexcept = 0;
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) noexcept = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) noexcept = 0;
  virtual HRESULT InitNew() noexcept = 0;

 protected:
  ~IPersistStreamInit() = default;
};

class ISupportErrorInfo : public IUnknown {
 public:
  static constexpr const IID& kIid = IID_ISupportErrorInfo;
  // S_OK when failures of interface `iid` may carry error details.
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) noexcept = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

}  // namespace korvane::com
