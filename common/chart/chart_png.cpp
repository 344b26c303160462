/*
 * Turns the pixels of a Cairo image surface into a PNG byte stream and passes it piece by piece to
 * a write callback. The signature goes out first, then the header chunk, the compressed rows and
 * the end chunk. One zlib stream runs across all rows, and its output gathers in a buffer that
 * becomes a data chunk when it fills or the stream ends. A nonzero result of the callback stops
 * the work and is returned, leaving the output incomplete.
 */
#include "common/chart/chart_png.h"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t chunkLimit = 1 << 16;

// Shifts give PNG's byte order whatever the machine's own: 1600 is 0x640 and becomes 00 00 06 40.
void putBigEndian(unsigned char* out, std::uint32_t v) {
  out[0] = static_cast<unsigned char>(v >> 24);
  out[1] = static_cast<unsigned char>(v >> 16);
  out[2] = static_cast<unsigned char>(v >> 8);
  out[3] = static_cast<unsigned char>(v);
}

// A chunk: its length, type, data and the CRC of type and data.
int writeChunk(const char* type, const unsigned char* data, size_t length, StatsChartWrite write, void* closure) {
  unsigned char head[8];
  putBigEndian(head, static_cast<std::uint32_t>(length));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  // zlib's crc32 returns its start value for a null pointer, which would lose the CRC of the type;
  // the end chunk comes with null data and length 0.
  if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
  unsigned char tail[4];
  putBigEndian(tail, static_cast<std::uint32_t>(crc));
  if (int error = write(closure, head, sizeof head)) return error;
  if (length > 0)
    if (int error = write(closure, data, length)) return error;
  return write(closure, tail, sizeof tail);
}

struct Deflater {
  z_stream stream{};
  // Set only once deflateInit has succeeded, so the destructor ends the stream on every return
  // after that and leaves a failed one alone.
  bool ready = false;
  ~Deflater() {
    if (ready) deflateEnd(&stream);
  }
};

}  // namespace

int writePng(cairo_surface_t* surface, StatsChartWrite write, void* closure) {
  // Drawing that Cairo still holds back must reach the pixels before they are read directly.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  if (!pixels || width <= 0 || height <= 0) return EIO;

  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (int error = write(closure, signature, sizeof signature)) return error;
  unsigned char header[13];
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header + 4, static_cast<std::uint32_t>(height));
  header[8] = 8;   // bits per sample
  header[9] = 2;   // RGB
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering, each row's filter byte 0: none
  header[12] = 0;  // not interlaced
  if (int error = writeChunk("IHDR", header, sizeof header, write, closure)) return error;

  Deflater deflater;
  if (deflateInit(&deflater.stream, 6) != Z_OK) return ENOMEM;
  deflater.ready = true;
  // The filter byte and three bytes per pixel: a width of 1600 gives 4801.
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
  auto* row = static_cast<unsigned char*>(std::malloc(rowBytes));
  auto* out = static_cast<unsigned char*>(std::malloc(chunkLimit));
  int error = row && out ? 0 : ENOMEM;
  z_stream& z = deflater.stream;
  z.next_out = out;
  z.avail_out = chunkLimit;
  // One round more than there are rows; the last brings no input and finishes the stream.
  for (int y = 0; y <= height && error == 0; ++y) {
    const bool last = y == height;
    if (!last) {
      // Cairo's RGB24 pixels are 32-bit words 0x00RRGGBB in the machine's order.
      const unsigned char* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
      row[0] = 0;
      for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, source + 4 * x, 4);
        row[1 + 3 * x] = static_cast<unsigned char>(pixel >> 16);
        row[2 + 3 * x] = static_cast<unsigned char>(pixel >> 8);
        row[3 + 3 * x] = static_cast<unsigned char>(pixel);
      }
      z.next_in = row;
      z.avail_in = static_cast<uInt>(rowBytes);
    }
    for (;;) {
      const int status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) {
        error = EIO;
        break;
      }
      const bool full = z.avail_out == 0;
      if (full || (last && status == Z_STREAM_END)) {
        error = writeChunk("IDAT", out, chunkLimit - z.avail_out, write, closure);
        z.next_out = out;
        z.avail_out = chunkLimit;
        if (error != 0) break;
      }
      // A full buffer may mean that output still waits inside zlib, so deflate runs again even
      // with the row used up. If nothing waited it returns Z_BUF_ERROR, which does not end the
      // drawing.
      if (last ? status == Z_STREAM_END : z.avail_in == 0 && !full) break;
    }
  }
  std::free(row);
  std::free(out);
  if (error == 0) error = writeChunk("IEND", nullptr, 0, write, closure);
  return error;
}
