#pragma once
// The expected size of a GIF file from a sample of its frames.
#include <QImage>
#include <QtGlobal>
#include <atomic>
#include <vector>

class TVLGIF;

// The expected size of the GIF file that TVLGIF writes with the settings of 'like' (its
// fields, not its frames) from these frames: every step-th frame is reduced and
// compressed (with its predecessor as the picture before, for frame differences) and
// their bytes are scaled to all frames. Returns -1 when cancel becomes true.
qint64 EstimateGIFSize(const std::vector<QImage>& frames, const TVLGIF& like, int step = 8, const std::atomic<bool>* cancel = nullptr);
