#pragma once
// A fast PNG writer for 8-bit RGB pictures: every row gets the Paeth filter, and the
// filtered rows are compressed by a run-length deflate (matches at distance 1 only, each
// block with Huffman codes of its own) in one pass over the picture. On camera pictures and
// on flat synthetic ones this gives files as small as zlib's default level at several times
// its speed. Qt-free so that benchmarks and tests can drive it directly.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace png_writer {

// Hands row y of the picture as width * 3 bytes R, G, B. `scratch` holds width * 3 bytes
// that the function may fill and return; the returned row must stay valid until the next
// call.
using TRowSource = std::function<const uint8_t*(int y, uint8_t* scratch)>;

// The whole PNG file (signature, IHDR, IDAT chunks, IEND) of a width x height picture,
// 8 bits per channel, true colour, not interlaced. width and height are 1 to 2^31 - 1;
// throws std::bad_alloc when the memory runs out.
std::vector<uint8_t> EncodeRgb(int width, int height, const TRowSource& rows);

// The zlib stream (RFC 1950) of data, compressed by the same run-length deflate.
std::vector<uint8_t> CompressZlib(const uint8_t* data, size_t size);

}  // namespace png_writer
