// The image decoder over the Windows Imaging Component: JPEG, PNG and GIF with the system's
// own codecs, read from memory.

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "player/codec/image_decoder.h"
#include "player/codec/limits.h"

namespace vantorel::player::codec {

namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_) p_->Release();
  }
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM on this thread for the length of one decode, unless the thread has it already (the
// saver's user-interface thread does, in another apartment model: that is fine too).
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }

 private:
  HRESULT hr_;
};

std::string Failure(const char* step, HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(hr));
  return std::string("image: ") + step + " failed (" + code + ")";
}

class WicImageDecoder final : public ImageDecoder {
 public:
  Expected<Bitmap> decode(std::span<const uint8_t> data) override {
    const ImageFormat format = sniff_image_format(data);
    if (format == ImageFormat::Unknown) return make_error("unknown image format");
    // Some SWF writers put an end-of-image marker before the JPEG's start: the system's decoder
    // wants the stream from its start marker.
    if (format == ImageFormat::Jpeg && data.size() >= 4 && data[1] == 0xd9 && data[2] == 0xff && data[3] == 0xd8)
      data = data.subspan(2);
    if (data.size() > 0xffffffffu) return make_error("image too large");

    ComScope com;
    Com<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.out()));
    if (FAILED(hr)) return make_error(Failure("the imaging component", hr));
    Com<IWICStream> stream;
    hr = factory->CreateStream(stream.out());
    if (FAILED(hr)) return make_error(Failure("a stream", hr));
    // The stream only reads the bytes; the interface wants a non-const pointer.
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    if (FAILED(hr)) return make_error(Failure("a stream", hr));
    Com<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out());
    if (FAILED(hr)) return make_error(Failure("reading the image", hr));
    Com<IWICBitmapFrameDecode> frame;
    hr = decoder->GetFrame(0, frame.out());
    if (FAILED(hr)) return make_error(Failure("reading the image", hr));
    UINT width = 0, height = 0;
    hr = frame->GetSize(&width, &height);
    if (FAILED(hr)) return make_error(Failure("reading the image", hr));
    if (!image_size_allowed(width, height)) return make_error("image too large");

    // Straight BGRA, premultiplied here with the engine's own rounding, so that a picture does
    // not depend on how the system rounds.
    Com<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(hr))
      hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                 WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return make_error(Failure("converting the image", hr));

    Bitmap out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(static_cast<size_t>(width) * height);
    const UINT stride = width * 4;
    hr = converter->CopyPixels(nullptr, stride, static_cast<UINT>(out.pixels.size() * 4),
                               reinterpret_cast<BYTE*>(out.pixels.data()));
    if (FAILED(hr)) return make_error(Failure("decoding the image", hr));
    const bool opaque_format = format == ImageFormat::Jpeg;
    for (uint32_t& p : out.pixels) {
      const auto a = static_cast<uint8_t>(p >> 24);
      if (opaque_format) {
        p |= 0xff000000u;
      } else if (a != 255) {
        // GIF's alpha is 0 or 255: only a PNG's products round, down as Flash rounds them.
        p = premultiply_down(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), a);
      }
    }
    return out;
  }
};

}  // namespace

std::unique_ptr<ImageDecoder> make_image_decoder() { return std::make_unique<WicImageDecoder>(); }

}  // namespace vantorel::player::codec
