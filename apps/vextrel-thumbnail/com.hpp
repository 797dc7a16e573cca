#pragma once
// The few COM notions the thumbnail handler needs, written as our own small layer so that the handler's
// objects, counts and answers build and run on every platform: result codes, 16-byte identifiers and the
// interface layouts the shell calls.
#include <array>
#include <cstdint>

namespace vx::thumbnail {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

inline constexpr bool failed(HRESULT hr) { return hr < 0; }

// HRESULT_FROM_WIN32 of an operating-system error code.
inline constexpr HRESULT hresult_from_error(std::uint32_t e) {
  return static_cast<std::int32_t>(e) <= 0 ? static_cast<HRESULT>(e)
                                            : static_cast<HRESULT>(0x80070000u | (e & 0xFFFFu));
}

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

inline constexpr Guid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_IMarshal{0x00000003, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_IWeakReferenceSource{0x00000038, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_IInspectable{0xAF86E2E0, 0xB12D, 0x4C6A, {0x9C, 0x5A, 0xD7, 0xAA, 0x65, 0x10, 0x1E, 0x90}};
inline constexpr Guid IID_IAgileObject{0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};
inline constexpr Guid IID_IInitializeWithStream{
    0xB824B49D, 0x22AC, 0x4161, {0xAC, 0x8A, 0x99, 0x16, 0xE8, 0xFA, 0x3F, 0x7F}};
inline constexpr Guid IID_IThumbnailProvider{
    0xE357FCCD, 0xA995, 0x4576, {0xB0, 0x1F, 0x23, 0x46, 0x30, 0x15, 0x4E, 0x96}};

// The one class served.
inline constexpr Guid CLSID_ThumbnailHandler{
    0xE5387126, 0x0A8B, 0x4441, {0xA4, 0x00, 0xF8, 0xF6, 0x98, 0x87, 0x43, 0x02}};

struct IUnknown {
  virtual HRESULT QueryInterface(const Guid* riid, void** ppv) noexcept = 0;
  virtual ULONG AddRef() noexcept = 0;
  virtual ULONG Release() noexcept = 0;

 protected:
  ~IUnknown() = default;
};

struct IInspectable : IUnknown {
  virtual HRESULT GetIids(ULONG* count, Guid** iids) noexcept = 0;
  virtual HRESULT GetRuntimeClassName(const char16_t** name) noexcept = 0;
  virtual HRESULT GetTrustLevel(std::int32_t* level) noexcept = 0;

 protected:
  ~IInspectable() = default;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid* riid, void** ppv) noexcept = 0;
  virtual HRESULT LockServer(bool lock) noexcept = 0;

 protected:
  ~IClassFactory() = default;
};

// The document as the shell hands it over: read from its current position, never sought here.
struct IStream : IUnknown {
  virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) noexcept = 0;

 protected:
  ~IStream() = default;
};

struct IInitializeWithStream : IUnknown {
  virtual HRESULT Initialize(IStream* stream, std::uint32_t mode) noexcept = 0;

 protected:
  ~IInitializeWithStream() = default;
};

// A top-down 32-bit device-independent bitmap: the header fields the shell reads, and one value a pixel,
// bytes blue, green, red, 255 in memory.
struct BitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 32;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

struct Bitmap;
using HBITMAP = Bitmap*;

inline constexpr std::uint32_t WTSAT_UNKNOWN = 0;
inline constexpr std::uint32_t WTSAT_RGB = 1;
inline constexpr std::uint32_t WTSAT_ARGB = 2;

struct IThumbnailProvider : IUnknown {
  // On success the caller owns *phbmp and frees it with delete_bitmap.
  virtual HRESULT GetThumbnail(std::uint32_t cx, HBITMAP* phbmp, std::uint32_t* pdwAlpha) noexcept = 0;

 protected:
  ~IThumbnailProvider() = default;
};

}  // namespace vx::thumbnail
