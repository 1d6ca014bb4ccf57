// The memory the player writes its pictures into: buffers used again, memory prepared ahead
// while stepping, and pictures that outlive the pool.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "player/FrameConvert.h"
#include "support/testenv.h"

namespace {

// True when every page of the picture's pixels is in memory (mapped, before any write of ours).
bool AllPagesMapped(const QImage& img) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(img.constBits()) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(img.constBits()) + uintptr_t(img.sizeInBytes());
  std::vector<unsigned char> pages((end - begin + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) return false;
  for (unsigned char p : pages)
    if (!(p & 1)) return false;
  return true;
}

TEST(PicturePool, BuffersComeBackAndPicturesOutliveThePool) {
  std::shared_ptr<TPicturePool> pool = TPicturePool::Create(2);
  QImage a = pool->NewImage(1920, 1080, QImage::Format_RGB888);
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a.bytesPerLine(), 1920 * 3);
  const uchar* bits = a.constBits();
  a = QImage();  // the last picture on that memory goes: the memory returns
  QImage b = pool->NewImage(1920, 1080, QImage::Format_RGB888);
  EXPECT_EQ(b.constBits(), bits);
  // A copy shares the pixels; a picture of another size gets other memory.
  QImage shared = b;
  QImage small = pool->NewImage(33, 17, QImage::Format_RGB888);
  ASSERT_FALSE(small.isNull());
  EXPECT_EQ(small.bytesPerLine() % 4, 0);
  EXPECT_TRUE(pool->NewImage(0, 10, QImage::Format_RGB888).isNull());
  pool.reset();
  std::memset(shared.bits(), 0x5a, size_t(shared.sizeInBytes()));  // detaches: b stays as it was
  b.fill(Qt::red);
  small.fill(Qt::blue);
  EXPECT_EQ(b.pixelColor(1919, 1079), QColor(Qt::red));
  EXPECT_EQ(qRed(shared.pixel(0, 0)), 0x5a);
}

TEST(PicturePool, MemoryIsPreparedAheadWhileAsked) {
  std::shared_ptr<TPicturePool> pool = TPicturePool::Create(1);
  const QImage like(1280, 720, QImage::Format_RGB888);
  pool->KeepReady(3, like);
  ASSERT_TRUE(WaitFor([&] { return pool->FreeBuffers() == 3; }, 20000));
  // Taken pictures are written into memory already there, and the pool prepares more.
  std::vector<QImage> kept;
  for (int i = 0; i < 5; ++i) {
    kept.push_back(pool->NewImage(1280, 720, QImage::Format_RGB888));
    ASSERT_FALSE(kept.back().isNull());
    if (i < 3) {
      EXPECT_TRUE(AllPagesMapped(kept.back())) << "picture " << i;
    }
  }
  ASSERT_TRUE(WaitFor([&] { return pool->FreeBuffers() == 3; }, 20000));
  // Asked no more: taking does not prepare others, and pictures given back are kept only
  // up to the pool's usual number.
  pool->KeepReady(0, like);
  for (int i = 0; i < 3; ++i) kept.push_back(pool->NewImage(1280, 720, QImage::Format_RGB888));
  kept.clear();
  EXPECT_LE(pool->FreeBuffers(), 1);
  // A pool whose thread is preparing ends at once, its pictures with it or after it.
  pool->KeepReady(8, QImage(3840, 2160, QImage::Format_RGB888));
  QImage last = pool->NewImage(3840, 2160, QImage::Format_RGB888);
  pool.reset();
  last.fill(Qt::green);
  EXPECT_EQ(last.pixelColor(0, 0), QColor(Qt::green));
}

}  // namespace
