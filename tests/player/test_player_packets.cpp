// Which H.264 packets a seek may leave out before its target: those holding only a picture
// no other picture refers to.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "player/VideoDecoder.h"

namespace {

using TUnits = std::vector<std::vector<uint8_t>>;

// The units as a packet: each after its length in lengthSize bytes (big-endian), or after a
// start code with lengthSize 0 (a four-byte one first, as encoders write it).
std::vector<uint8_t> Packet(const TUnits& units, int lengthSize) {
  std::vector<uint8_t> out;
  for (size_t u = 0; u < units.size(); ++u) {
    const std::vector<uint8_t>& unit = units[u];
    if (lengthSize == 0) {
      if (u == 0) out.push_back(0);
      out.insert(out.end(), {0, 0, 1});
    } else {
      for (int k = lengthSize - 1; k >= 0; --k) out.push_back(uint8_t(unit.size() >> (8 * k)));
    }
    out.insert(out.end(), unit.begin(), unit.end());
  }
  return out;
}

// NAL unit headers (forbidden bit, nal_ref_idc, type) with a few bytes of payload.
const std::vector<uint8_t> kNonRefSlice = {0x01, 0x9a, 0x22, 0x80};
const std::vector<uint8_t> kRefSlice = {0x41, 0x9a, 0x22, 0x80};
const std::vector<uint8_t> kLowRefSlice = {0x21, 0x9a, 0x22, 0x80};
const std::vector<uint8_t> kIdrSlice = {0x65, 0x88, 0x84, 0x00};
const std::vector<uint8_t> kSei = {0x06, 0x05, 0x10, 0x80};
const std::vector<uint8_t> kDelimiter = {0x09, 0xf0};
const std::vector<uint8_t> kFiller = {0x0c, 0xff, 0xff, 0x80};
const std::vector<uint8_t> kSps = {0x67, 0x64, 0x00, 0x28};
const std::vector<uint8_t> kPps = {0x68, 0xee, 0x3c, 0x80};
const std::vector<uint8_t> kPartitionA = {0x02, 0x9a, 0x22, 0x80};
const std::vector<uint8_t> kEndOfSequence = {0x0a};
const std::vector<uint8_t> kDamaged = {0x81, 0x9a, 0x22, 0x80};

TEST(H264Packets, OnlyPicturesNothingRefersToAreDisposable) {
  struct TCase {
    const char* Name;
    TUnits Units;
    bool Disposable;
  };
  const std::vector<TCase> cases = {
      {"non-reference slice", {kNonRefSlice}, true},
      {"two slices of a non-reference picture", {kNonRefSlice, kNonRefSlice}, true},
      {"with delimiter, SEI and filler", {kDelimiter, kSei, kNonRefSlice, kFiller}, true},
      {"reference slice", {kRefSlice}, false},
      {"reference slice of the lowest priority", {kLowRefSlice}, false},
      {"a reference slice among non-reference ones", {kNonRefSlice, kRefSlice}, false},
      {"IDR picture", {kIdrSlice}, false},
      {"sequence parameter set before it", {kSps, kNonRefSlice}, false},
      {"picture parameter set after it", {kNonRefSlice, kPps}, false},
      {"end of sequence", {kNonRefSlice, kEndOfSequence}, false},
      {"data partition", {kPartitionA}, false},
      {"no slice at all", {kDelimiter, kSei}, false},
      {"forbidden bit set", {kDamaged}, false},
  };
  for (const TCase& c : cases)
    for (int lengthSize : {4, 2, 1, 0}) {
      const std::vector<uint8_t> p = Packet(c.Units, lengthSize);
      EXPECT_EQ(H264PictureIsDisposable(p.data(), int(p.size()), lengthSize), c.Disposable)
          << c.Name << ", length size " << lengthSize;
    }
}

TEST(H264Packets, MalformedPacketsAreDecoded) {
  const std::vector<uint8_t> good = Packet({kNonRefSlice}, 4);
  ASSERT_TRUE(H264PictureIsDisposable(good.data(), int(good.size()), 4));
  // A length past the packet's end, a zero length, a length cut short, bytes left over.
  std::vector<uint8_t> overrun = good;
  overrun[3] = uint8_t(good.size());
  std::vector<uint8_t> zero = {0, 0, 0, 0};
  zero.insert(zero.end(), good.begin(), good.end());
  std::vector<uint8_t> cut = good;
  cut.insert(cut.end(), {0, 0});
  std::vector<uint8_t> noStartCode = kNonRefSlice;
  for (const auto& [name, p, size] : std::vector<std::tuple<std::string, std::vector<uint8_t>, int>>{
           {"overrun", overrun, 4}, {"zero length", zero, 4}, {"cut length", cut, 4},
           {"no start code", noStartCode, 0}, {"unknown length size", good, 5}})
    EXPECT_FALSE(H264PictureIsDisposable(p.data(), int(p.size()), size)) << name;
  EXPECT_FALSE(H264PictureIsDisposable(nullptr, 0, 4));
  EXPECT_FALSE(H264PictureIsDisposable(good.data(), 0, 4));
}

}  // namespace
