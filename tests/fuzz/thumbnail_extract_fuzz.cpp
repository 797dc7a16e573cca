// Feeds arbitrary files to the thumbnail handler as a file manager would (the first byte chooses how many
// bytes each read delivers): whatever the bytes, the call ends with a bitmap of at most the asked size or
// a failure code, never a crash, a hang, a leak or a read past the caps.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell.hpp"

namespace {

using namespace vx::thumbnail;

class BytesStream final : public IStream {
 public:
  BytesStream(const std::uint8_t* data, std::size_t size, std::size_t piece) : data_(data), size_(size), piece_(piece) {}
  HRESULT QueryInterface(const Guid*, void** ppv) noexcept override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() noexcept override { return ++count; }
  ULONG Release() noexcept override { return --count; }
  HRESULT Read(void* buffer, ULONG size, ULONG* read) noexcept override {
    const std::size_t n = std::min({std::size_t{size}, piece_, size_ - at_});
    if (n > 0) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    *read = static_cast<ULONG>(n);
    return n < size ? S_FALSE : S_OK;
  }
  std::atomic<ULONG> count{1};

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::size_t piece_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = data[0] == 0 ? std::size_t{65536} : std::size_t{data[0]} * 37;
  const std::uint32_t cx = data[1];
  BytesStream stream(data + 2, size - 2, piece);
  IClassFactory* factory = nullptr;
  if (DllGetClassObject(&CLSID_ThumbnailHandler, &IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK) {
    std::abort();
  }
  IThumbnailProvider* provider = nullptr;
  if (factory->CreateInstance(nullptr, &IID_IThumbnailProvider, reinterpret_cast<void**>(&provider)) != S_OK) {
    std::abort();
  }
  factory->Release();
  IInitializeWithStream* init = nullptr;
  provider->QueryInterface(&IID_IInitializeWithStream, reinterpret_cast<void**>(&init));
  init->Initialize(&stream, 0);
  init->Release();
  HBITMAP bitmap = nullptr;
  std::uint32_t alpha = 0;
  const HRESULT hr = provider->GetThumbnail(cx, &bitmap, &alpha);
  provider->Release();
  if (stream.count != 1) {
    std::fprintf(stderr, "stream count %u after the call\n", static_cast<unsigned>(stream.count));
    std::abort();
  }
  if (hr == S_OK) {
    const auto w = static_cast<std::uint32_t>(bitmap->header.biWidth);
    const auto h = static_cast<std::uint32_t>(-bitmap->header.biHeight);
    if (bitmap->header.biHeight >= 0 || (cx != 0 && std::max(w, h) > cx) || bitmap->pixels.size() != std::size_t{w} * h ||
        alpha != WTSAT_RGB) {
      std::fprintf(stderr, "bitmap %u x %u for %u\n", w, h, cx);
      std::abort();
    }
    delete_bitmap(bitmap);
  } else if (bitmap != nullptr || hr >= 0) {
    std::fprintf(stderr, "failure %08x with a bitmap or a success code\n", static_cast<unsigned>(hr));
    std::abort();
  }
  return 0;
}
